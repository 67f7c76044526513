; The Windows installer of Wingabout: per user, no administrator rights.
; Built by the win32 build's `wingabout_installer` target, which passes:
;   VERSION   the project version (1.2.3)     EXE      the stripped wingabout.exe
;   LICENSE   LICENSE.txt (CRLF)              ICON     resources/wingabout.ico
;   HOMEPAGE  the home page                   OUTFILE  the installer to write
;   TARGET    (optional) amd64-unicode for the 64-bit check build; else 32-bit
!ifdef TARGET
Target ${TARGET}
!else
Unicode true
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Wingabout"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SETTINGS_KEY "Software\Wingabout"
!define PUBLISHER "The Wingabout developers"
; The fly's window class: each running fly has one window of it.
!define FLY_CLASS "TfrmMain"

Name "Wingabout"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Wingabout"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Wingabout"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Wingabout ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\wingabout.exe"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Asks every running fly to close, as the session does at log-off: each one
; saves its settings and exits. A fly that does not close within about ten
; seconds (a message box open, say) is left running.
!macro DEFINE_CLOSE_FLIES un
Function ${un}CloseFlies
  StrCpy $R1 0
  ${Do}
    FindWindow $R0 "${FLY_CLASS}" ""
    ${If} $R0 = 0
      ${Break}
    ${EndIf}
    SendMessage $R0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    Sleep 100
    IntOp $R1 $R1 + 1
  ${LoopUntil} $R1 >= 100
FunctionEnd

; Deletes a file that a fly which has just closed its window may still hold
; open for a moment while its process ends.
Function ${un}DeleteWithRetry
  Exch $R0
  StrCpy $R1 0
  ${Do}
    Delete "$R0"
    ${IfNot} ${FileExists} "$R0"
      ${Break}
    ${EndIf}
    Sleep 200
    IntOp $R1 $R1 + 1
  ${LoopUntil} $R1 >= 25
  Pop $R0
FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_FLIES ""
!insertmacro DEFINE_CLOSE_FLIES "un."

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Wingabout"
  ; A running wingabout.exe cannot be replaced: close the flies first.
  Call CloseFlies
  Push "$INSTDIR\wingabout.exe"
  Call DeleteWithRetry
  SetOutPath "$INSTDIR"
  File "/oname=wingabout.exe" "${EXE}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Wingabout.lnk" "$INSTDIR\wingabout.exe" "" "$INSTDIR\wingabout.exe" 0 \
    SW_SHOWNORMAL "" "A fly that crawls over the desktop"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Wingabout"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\wingabout.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  ; Closed first: a fly saves its settings, StartUp's Run value among them, as it exits.
  Call un.CloseFlies
  Push "$INSTDIR\wingabout.exe"
  Call un.DeleteWithRetry
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Wingabout.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "Wingabout"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

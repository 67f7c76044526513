# Copies a text file with CRLF line ends, for Notepad and the installer.
#   cmake -DIN=<file> -DOUT=<file> -P cmake/crlf.cmake
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")

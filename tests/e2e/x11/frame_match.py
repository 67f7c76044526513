#!/usr/bin/env python3
"""Compares a 60x60 screenshot crop of the fly with the frames it may show.

    frame_match.py CROP.rgb FRAMES_DIR R,G,B blend|cut [X,Y,W,H]

With FRAME_SIDE set (75, 90, 105, 120) the crop and the frames of a larger
set are that many pixels square instead.

CROP.rgb is raw 8-bit RGB; FRAMES_DIR holds every frame as raw straight RGBA
(NAME.rgba); R,G,B is the colour under the fly.

  blend  a compositor runs: the crop must be some frame drawn over the
         background with its alpha, and its partly transparent pixels must
         differ both from the background and from black.
  cut    no compositor: every clear pixel of the frame shown must show the
         background (no black square), its opaque pixels the frame's colour.
X,Y,W,H leaves a rectangle of the crop out of the comparison (a pointer
drawn into the screenshot). Exit status 0 when the crop passes.
"""
import os
import sys

SIDE = int(os.environ.get("FRAME_SIDE", "60"))
SIZE = SIDE * SIDE


def load_frames(directory):
    frames = {}
    for name in sorted(os.listdir(directory)):
        if name.endswith(".rgba"):
            with open(os.path.join(directory, name), "rb") as f:
                data = f.read()
            if len(data) == SIZE * 4:
                frames[name[:-5]] = data
    return frames


def premultiplied(c, a):
    return c * a // 255


def blended(frame, bg):
    """The frame drawn over bg as a compositor does with premultiplied alpha."""
    out = []
    for i in range(SIZE):
        a = frame[i * 4 + 3]
        for k in range(3):
            out.append(premultiplied(frame[i * 4 + k], a) + bg[k] * (255 - a) // 255)
    return out


def main():
    crop_path, frames_dir, bg_text, mode = sys.argv[1:5]
    bg = [int(v) for v in bg_text.split(",")]
    with open(crop_path, "rb") as f:
        crop = f.read()
    if len(crop) != SIZE * 3:
        print(f"crop has {len(crop)} bytes, not a whole {SIDE}x{SIDE} frame")
        return 1
    skip = set()
    if len(sys.argv) > 5:
        sx, sy, sw, sh = (int(v) for v in sys.argv[5].split(","))
        skip = {y * 60 + x for y in range(sy, min(60, sy + sh)) for x in range(sx, min(60, sx + sw))}
    kept = [i for i in range(SIZE) if i not in skip]
    frames = load_frames(frames_dir)
    if not frames:
        print("no frames to compare with")
        return 1

    def diff(i, want):
        return max(abs(crop[i * 3 + k] - want[k]) for k in range(3))

    if mode == "blend":
        best, best_err = None, None
        for name, frame in frames.items():
            exp = blended(frame, bg)
            err = sum(abs(crop[i * 3 + k] - exp[i * 3 + k]) for i in kept for k in range(3)) / (len(kept) * 3)
            if best_err is None or err < best_err:
                best, best_err = name, err
        frame = frames[best]
        partial = [i for i in kept if 40 <= frame[i * 4 + 3] <= 215]
        mixed = [i for i in partial if diff(i, bg) > 12 and diff(i, (0, 0, 0)) > 12]
        print(f"best frame {best}: mean error {best_err:.2f}; "
              f"{len(mixed)} of {len(partial)} partly clear pixels are a mix")
        return 0 if best_err <= 4 and partial and len(mixed) >= len(partial) // 2 else 1

    # cut: the frame is the one whose outline (alpha > 0) matches where the
    # crop does not show the background; then every clear pixel must show it.
    def shows_bg(i):
        return diff(i, bg) <= 2

    best, best_err = None, None
    for name, frame in frames.items():
        err = sum(1 for i in range(SIZE) if (frame[i * 4 + 3] == 0) != shows_bg(i))
        if best_err is None or err < best_err:
            best, best_err = name, err
    frame = frames[best]
    opaque = [i for i in range(SIZE) if frame[i * 4 + 3] == 255]
    opaque_err = max((diff(i, frame[i * 4:i * 4 + 3]) for i in opaque), default=255)
    clear = [i for i in range(SIZE) if frame[i * 4 + 3] == 0]
    wrong = [i for i in clear if not shows_bg(i)]
    print(f"best frame {best}: largest opaque error {opaque_err}; "
          f"{len(wrong)} of {len(clear)} clear pixels do not show the background"
          + "".join(f"; ({i % SIDE},{i // SIDE}) shows {tuple(crop[i * 3:i * 3 + 3])}" for i in wrong[:4]))
    return 0 if opaque_err <= 4 and clear and not wrong else 1


if __name__ == "__main__":
    sys.exit(main())

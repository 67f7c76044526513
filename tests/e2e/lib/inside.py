"""Whether the fly's body stayed inside the union of some rectangles.

    python3 inside.py SAMPLES [--seam X] AREA...

SAMPLES holds one line per sample, "x y window": the top-left corner of a
fly's 60x60 window, and which window it was. Each AREA is "l,t,r,b". The
body, the 20x20 square in the middle of the window, must lie wholly inside
the union of the areas. Prints what it found ("N samples, M outside", and
with --seam how many flies were seen right of x = X and how many crossed
it); exits 0 when there were samples and every one was inside.
"""
import sys


def covered(box, rects):
    """Whether the rectangles together cover the box: cut each away in turn."""
    pieces = [box]
    for (l, t, r, b) in rects:
        rest = []
        for (x0, y0, x1, y1) in pieces:
            if x1 <= l or x0 >= r or y1 <= t or y0 >= b:
                rest.append((x0, y0, x1, y1))
                continue
            top, bottom = max(y0, t), min(y1, b)
            for p in ((x0, y0, x1, top), (x0, bottom, x1, y1), (x0, top, min(x1, l), bottom),
                      (max(x0, r), top, x1, bottom)):
                if p[2] > p[0] and p[3] > p[1]:
                    rest.append(p)
        pieces = rest
    return not pieces


def main(argv):
    path, rest = argv[1], argv[2:]
    seam = None
    if rest[:1] == ["--seam"]:
        seam, rest = int(rest[1]), rest[2:]
    areas = [tuple(map(int, a.split(","))) for a in rest]
    bad, n, sides = [], 0, {}
    for line in open(path):
        x, y, w = line.split()
        x, y = int(x), int(y)
        n += 1
        if not covered((x + 20, y + 20, x + 40, y + 40), areas):
            bad.append((x, y))
        if seam is not None:
            sides.setdefault(w, set()).add(x + 30 < seam)
    summary = f"{n} samples, {len(bad)} outside"
    if seam is not None:
        crossed = sum(1 for s in sides.values() if len(s) == 2)
        right = sum(1 for s in sides.values() if False in s)
        summary += f", {right} flies seen on the second monitor, {crossed} crossed"
    print(summary + (f", e.g. {bad[:5]}" if bad else ""))
    return 0 if n and not bad else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

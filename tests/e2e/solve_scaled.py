#!/usr/bin/env python3
# Plays a whole Basic game of the real game by mouse on a screen scaled twice,
# reading only the screen: the picture (made by --picture) holds each pixel's
# own place in its colour, so any pixel of any piece says where it belongs
# and which way the piece is turned.
# Usage: solve_scaled.py --picture FILE.ppm | solve_scaled.py WORKDIR
import os, subprocess, sys, time

W, H = 3200, 2000   # the screen, device pixels
PW, PH = 2000, 1500 # the picture: the 1000 x 800 board at 2x takes it whole

if sys.argv[1] == "--picture":
    with open(sys.argv[2], "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (PW, PH))
        for y in range(PH):
            row = bytearray(PW * 3)
            for x in range(PW):
                row[3 * x] = x & 0xFF
                row[3 * x + 1] = y & 0xFF
                row[3 * x + 2] = 0x80 | ((x >> 8) << 3) | (y >> 8)
            out.write(row)
    sys.exit(0)
work = sys.argv[1]

def run(*a):
    return subprocess.run(a, check=True, capture_output=True, text=True).stdout

def shot(name=None):
    run("import", "-window", "root", "-depth", "8", f"rgb:{work}/shot.rgb")
    if name:
        run("convert", "-size", f"{W}x{H}", "-depth", "8", f"rgb:{work}/shot.rgb", f"{work}/{name}.png")
    with open(f"{work}/shot.rgb", "rb") as f:
        return f.read()

def px(buf, x, y):
    i = (y * W + x) * 3
    return buf[i], buf[i + 1], buf[i + 2]

def decode(c):
    # The picture place of a colour; None for anything else on the screen
    # (backgrounds, black and white rims and shadows never decode).
    r, g, b = c
    if b < 0x80 or b > 0xBF:
        return None
    xh, yh = (b >> 3) & 7, b & 7
    return ((xh << 8) | r, (yh << 8) | g)

def solid(buf, x, y, k=3):
    # A pixel whose neighbours decode to their own neighbours: inside a piece.
    c = decode(px(buf, x, y))
    if c is None:
        return None
    for dx, dy in ((k, 0), (-k, 0), (0, k), (0, -k)):
        d = decode(px(buf, x + dx, y + dy))
        if d is None or abs(d[0] - c[0]) + abs(d[1] - c[1]) != k:
            return None
    return c

def xdo(*a):
    run("xdotool", *[str(v) for v in a])

def drag(x0, y0, x1, y1):
    xdo("mousemove", x0, y0, "mousedown", "1")
    for i in range(1, 9):
        xdo("mousemove", x0 + (x1 - x0) * i // 8, y0 + (y1 - y0) * i // 8)
        time.sleep(0.03)
    time.sleep(0.1)
    xdo("mouseup", "1")
    time.sleep(0.4)

def orientation(buf, x, y):
    # Which way the picture's x axis runs on the screen at (x, y).
    c = decode(px(buf, x, y)); r = decode(px(buf, x + 4, y))
    if c is None or r is None:
        return None
    d = (r[0] - c[0], r[1] - c[1])
    return {(4, 0): 0, (0, -4): 1, (-4, 0): 2, (0, 4): 3}.get(d)

def to_screen(turns, anchor_screen, anchor_pic, pic):
    # Inverse of the turned map: picture offset to screen offset.
    dx, dy = pic[0] - anchor_pic[0], pic[1] - anchor_pic[1]
    sx, sy = {0: (dx, dy), 1: (-dy, dx), 2: (-dx, -dy), 3: (dy, -dx)}[turns]
    return anchor_screen[0] + sx, anchor_screen[1] + sy

# Where picture pixel (0, 0) lies on the screen, from the picture shown whole.
buf = shot("start")
origin = None
for y in range(0, 400):
    for x in range(0, 400):
        if decode(px(buf, x, y)) == (0, 0) and solid(buf, x + 4, y + 4) == (4, 4):
            origin = (x, y); break
    if origin: break
if not origin:
    sys.exit("picture not found on the start screen")
print("board origin", origin, flush=True)
# Sharp: every device pixel of the picture its own, as a 2x rendering of the
# picture shows it, not 2 x 2 blocks of a 1x one.
for y in range(0, 300):
    for x in range(0, 300):
        if decode(px(buf, origin[0] + x, origin[1] + y)) != (x, y):
            sys.exit(f"picture pixel ({x}, {y}) is not shown at its own device pixel")
print("picture drawn at device pixels", flush=True)

# Replay from the tool bar.
xdo("mousemove", 40, 67, "click", "1")
time.sleep(4)
cell = 500
park = (origin[0] + PW + 560, origin[1] + 1000)
# The drawer: the leftmost of its yellow right of the board.
buf = shot("replay")
drawer_x0 = W
for y in range(300, H - 200, 50):
    for x in range(origin[0] + PW + 20, W):
        if px(buf, x, y) == (255, 255, 0):
            drawer_x0 = min(drawer_x0, x)
            break
if drawer_x0 >= W - 20:
    sys.exit("no drawer found after Replay")
for n in range(12):
    buf = shot()
    press = None
    for y in range(200, H - 100, 6):
        for x in range(drawer_x0, W - 60, 6):
            if all(decode(px(buf, x + dx, y + dy)) for dx in (-8, 0, 8) for dy in (-8, 0, 8)):
                press = (x, y); break
        if press: break
    if not press:
        shot("nopiece"); sys.exit(f"no drawer piece found for piece {n + 1}")
    drag(press[0], press[1], park[0], park[1])
    buf = shot()
    # The piece's body: the centre of the cell whose middle this piece shows.
    anchor = None
    for r in range(0, 60, 3):
        for dx in range(-r, r + 1, 3):
            for dy in (-r, r):
                if solid(buf, park[0] + dx, park[1] + dy) and orientation(buf, park[0] + dx, park[1] + dy) is not None:
                    anchor = (park[0] + dx, park[1] + dy); break
            if anchor: break
        if anchor: break
    if not anchor:
        shot("noanchor"); sys.exit(f"piece {n + 1} not found where it was dropped")
    turns = orientation(buf, *anchor)
    a_pic = decode(px(buf, *anchor))
    body = None
    c0 = (a_pic[0] // cell, a_pic[1] // cell)
    for cx, cy in ((c0[0], c0[1]), (c0[0] - 1, c0[1]), (c0[0] + 1, c0[1]), (c0[0], c0[1] - 1), (c0[0], c0[1] + 1)):
        if not (0 <= cx < 4 and 0 <= cy < 3):
            continue
        centre = (cx * cell + cell // 2, cy * cell + cell // 2)
        s = to_screen(turns, anchor, a_pic, centre)
        if 0 <= s[0] < W and 0 <= s[1] < H and decode(px(buf, *s)) == centre:
            body = ((cx, cy), s); break
    if not body:
        shot("nobody"); sys.exit(f"piece {n + 1}: no body found (turns {turns}, anchor {anchor} {a_pic})")
    (cx, cy), s = body
    # A square body turns in place: clicks on its centre until it is upright,
    # looking after each one, as a player would.
    clicks = 0
    while turns != 0:
        if clicks >= 8:
            shot("notupright"); sys.exit(f"piece {n + 1} not upright after {clicks} clicks")
        xdo("mousemove", s[0], s[1], "click", "1")
        clicks += 1
        time.sleep(0.6)
        buf = shot()
        turns = orientation(buf, s[0], s[1])
    centre = decode(px(buf, *s))
    target = (origin[0] + centre[0], origin[1] + centre[1])
    drag(s[0], s[1], target[0], target[1])
    print(f"piece {n + 1}: cell {cx},{cy}, {clicks} clicks, dropped at {target}", flush=True)
    if n == 5:
        shot("halfway")
time.sleep(2)
shot("solved")
print("all 12 placed", flush=True)

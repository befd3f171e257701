#!/usr/bin/env python3
# Plays a whole Basic game of the real game by mouse on a screen scaled twice,
# reading only the screen: the picture (made by --picture) holds each pixel's
# own place in its colour, so any pixel of any piece says where it belongs
# and which way the piece is turned.
# Every step waits for what it needs to see, never for a fixed time, so
# that a loaded machine only makes it slower.
# Usage: solve_scaled.py --picture FILE.ppm | solve_scaled.py WORKDIR GAMEPID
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
work, gamepid = sys.argv[1], sys.argv[2]
# Seconds for any one thing to show up; the cut of the large board at 2x
# may take several times that on a busy machine.
LIMIT = float(os.environ.get("E2E_LIMIT", "60"))

def run(*a):
    return subprocess.run(a, check=True, capture_output=True, text=True).stdout

def keep(name):
    # The last screenshot, kept as a picture.
    run("convert", "-size", f"{W}x{H}", "-depth", "8", f"rgb:{work}/shot.rgb", f"{work}/{name}.png")

def shot(name=None):
    run("import", "-window", "root", "-depth", "8", f"rgb:{work}/shot.rgb")
    if name:
        keep(name)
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

def until(what, test, limit=LIMIT):
    # test() again and again until it gives something, or ends the run.
    end = time.monotonic() + limit
    while True:
        found = test()
        if found:
            return found
        if time.monotonic() > end:
            shot("timeout")
            sys.exit(f"waited {limit:.0f} s for {what}")
        time.sleep(0.2)

def windows():
    # The game's windows on the screen: the main window, and the lifted
    # piece's own window while a piece is dragged.
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", gamepid], capture_output=True, text=True)
    return set(r.stdout.split())

def drag(x0, y0, x1, y1):
    # As a hand would, in steps; let go only once the lifted piece follows
    # the pointer, and return once the game has let go of it.
    before = windows()
    xdo("mousemove", x0, y0, "mousedown", "1")
    for i in range(1, 9):
        xdo("mousemove", x0 + (x1 - x0) * i // 8, y0 + (y1 - y0) * i // 8)
        time.sleep(0.03)
    lifted = until("the lifted piece", lambda: windows() - before)
    xdo("mouseup", "1")
    until("the piece to be let go", lambda: not (windows() & lifted))

def stable(region, what):
    # A shot on which the region (a function of a shot) looks as it did on
    # the shot before: whatever was moving there has settled.
    last = [None]
    def same():
        buf = shot()
        part = region(buf)
        if part is not None and part == last[0]:
            return buf
        last[0] = part
        return None
    return until(what, same)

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
def find_origin(buf):
    for y in range(0, 400):
        for x in range(0, 400):
            if decode(px(buf, x, y)) == (0, 0) and solid(buf, x + 4, y + 4) == (4, 4):
                return (x, y)
    return None
def picture_part(buf):
    at = find_origin(buf)
    if not at:
        return None
    return at, b"".join(buf[((at[1] + y) * W + at[0]) * 3:((at[1] + y) * W + at[0] + 300) * 3] for y in range(300))
buf = stable(picture_part, "the picture on the start screen")
keep("start")
origin = find_origin(buf)
print("board origin", origin, flush=True)
# Sharp: every device pixel of the picture its own, as a 2x rendering of the
# picture shows it, not 2 x 2 blocks of a 1x one.
for y in range(0, 300):
    for x in range(0, 300):
        if decode(px(buf, origin[0] + x, origin[1] + y)) != (x, y):
            sys.exit(f"picture pixel ({x}, {y}) is not shown at its own device pixel")
print("picture drawn at device pixels", flush=True)

# Replay from the tool bar: the picture goes from the board, and its pieces
# come into the drawer right of it.
xdo("mousemove", 40, 67, "click", "1")
cell = 500
park = (origin[0] + PW + 560, origin[1] + 1000)
def drawer_left(buf):
    # The leftmost of the drawer's yellow right of the board.
    x0 = W
    for y in range(300, H - 200, 50):
        for x in range(origin[0] + PW + 20, W):
            if px(buf, x, y) == (255, 255, 0):
                x0 = min(x0, x)
                break
    return x0 if x0 < W - 20 else None
def cut(buf):
    return decode(px(buf, origin[0] + 150, origin[1] + 150)) is None and drawer_left(buf) and buf
buf = until("the board to be cut into the drawer", lambda: cut(shot()), 3 * LIMIT)
drawer_x0 = drawer_left(buf)
keep("replay")
def drawer_piece(buf):
    for y in range(200, H - 100, 6):
        for x in range(drawer_x0, W - 60, 6):
            if all(decode(px(buf, x + dx, y + dy)) for dx in (-8, 0, 8) for dy in (-8, 0, 8)):
                return (x, y)
    return None
def drawer_part(buf):
    # The drawer once it shows a piece; after its first paint it may still
    # be taking its scroll bars and centring its column. (Later it lays
    # itself out anew as a piece is pressed, before the piece is lifted.)
    if not drawer_piece(buf):
        return None
    return b"".join(buf[(y * W + drawer_x0) * 3:(y * W + W) * 3] for y in range(0, H, 4))
def dropped(buf):
    # The piece's body: the centre of the cell whose middle this piece shows.
    for r in range(0, 60, 3):
        for dx in range(-r, r + 1, 3):
            for dy in (-r, r):
                if solid(buf, park[0] + dx, park[1] + dy) and orientation(buf, park[0] + dx, park[1] + dy) is not None:
                    return (park[0] + dx, park[1] + dy)
    return None
home = None
for n in range(12):
    if n == 0:
        buf = stable(drawer_part, "the drawer's first piece")
    else:
        # The piece before at its home, and a piece in the drawer.
        def next_piece():
            b = shot()
            return decode(px(b, *home[0])) == home[1] and drawer_piece(b) and b
        buf = until(f"piece {n} at home and a drawer piece for piece {n + 1}", next_piece)
    press = drawer_piece(buf)
    drag(press[0], press[1], park[0], park[1])
    buf = until(f"piece {n + 1} where it was dropped", lambda: (lambda b: dropped(b) and b)(shot()))
    anchor = dropped(buf)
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
        before = windows()
        xdo("mousemove", s[0], s[1], "click", "1")
        clicks += 1
        def turned():
            b = shot()
            t = orientation(b, s[0], s[1])
            return t is not None and t != turns and windows() <= before and (b, t)
        buf, turns = until(f"piece {n + 1} to turn", turned)
    centre = decode(px(buf, *s))
    target = (origin[0] + centre[0], origin[1] + centre[1])
    drag(s[0], s[1], target[0], target[1])
    # (The last one ends the game, which the caller waits for.)
    home = (target, centre)
    print(f"piece {n + 1}: cell {cx},{cy}, {clicks} clicks, dropped at {target}", flush=True)
    if n == 5:
        shot("halfway")
shot("solved")
print("all 12 placed", flush=True)

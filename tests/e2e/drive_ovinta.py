#!/usr/bin/python3
"""Ovinta tried as a person would: a real window on a real X server, driven with
xdotool (pointer and keyboard), read through the accessibility bus (the texts of
message boxes, the list's entries, the state of options), and judged by the
pixels of the joined picture on the desktop.

Usage: drive_ovinta.py <bin dir> <test data dir> <folder for screenshots>

Run it inside `dbus-run-session`: the accessibility bus needs a session bus.
Every wait polls with a bound; nothing sleeps for a fixed time.
"""
import configparser
import glob
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

import pyatspi
from PIL import Image
from Xlib import X, Xatom, display as xdisplay, protocol

BIN_DIR, DATA_DIR, SHOT_DIR = (os.path.abspath(a) for a in sys.argv[1:4])
SAMPLES_DIR = os.path.join(BIN_DIR, "Samples")
ADDED_PICTURE = os.path.join(DATA_DIR, "pngsuite", "basn6a08.png")
WAIT = 20.0  # seconds: the bound of every wait


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=WAIT, pause=0.05):
    """Polls `probe` until it gives something true; fails with `what` otherwise."""
    end = time.monotonic() + timeout
    while True:
        try:
            result = probe()
        except Exception:  # the accessibility tree changes under our feet
            result = None
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(pause)


class Session:
    """An X server, the accessibility bus and one run of the program."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="ovinta-e2e-")
        self.home = os.path.join(self.root, "home")
        self.desktop = os.path.join(self.home, "Desktop")
        self.config = os.path.join(self.root, "config")
        self.temp = os.path.join(self.root, "temp")
        for folder in (self.desktop, self.config, self.temp):
            os.makedirs(folder)
        self.shots = 0
        self.program = None
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             # without -noreset the server resets when its last client leaves, and
             # refuses connections meanwhile
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": ":" + number,
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_DESKTOP_DIR": self.desktop,
            "TEMP": self.temp,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("QT_QPA_PLATFORMTHEME", None)
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        self.bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)

    def settings_file(self):
        return os.path.join(self.config, "Brevmark", "Brevmark.conf")

    def launch(self, arguments=(), cwd=None):
        """Starts the program; returns once it is on the accessibility bus."""
        self.program = subprocess.Popen([os.path.join(BIN_DIR, "ovinta"), *arguments],
                                        env=self.env, cwd=cwd,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.app = wait_for("the program on the accessibility bus", self.find_app)

    def start(self, arguments=(), cwd=None):
        self.launch(arguments, cwd)
        self.window = wait_for("the main window", self.find_window)
        return self.window

    def find_window(self):
        for child in children(self.app):
            if child.name == "Ovinta" and child.getRoleName() in ("frame", "filler", "window"):
                return child
        return None

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name.lower() == "ovinta":
                return app
        return None

    def screenshot(self, label):
        self.shots += 1
        os.makedirs(SHOT_DIR, exist_ok=True)
        path = os.path.join(SHOT_DIR, "%02d-%s.png" % (self.shots, label))
        subprocess.run(["import", "-window", "root", path], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def stop_program(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()

    def close(self):
        self.stop_program()
        for process in (self.bus, self.xvfb):
            process.terminate()
            process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


# Accessibility tree -------------------------------------------------------------

def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def find_all(node, role, name=None):
    found = []
    queue = [node]
    while queue:
        current = queue.pop(0)
        for child in children(current):
            if child.getRoleName() == role and (name is None or child.name == name):
                found.append(child)
            queue.append(child)
    return found


def dump(node, depth=0):
    lines = []
    for child in children(node):
        lines.append("  " * depth + "%s %r" % (child.getRoleName(), child.name))
        if depth < 6:
            lines.extend(dump(child, depth + 1))
    return lines


def find(node, role, name=None):
    found = find_all(node, role, name)
    return found[0] if found else None


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, -1)
    except NotImplementedError:
        return node.name


def is_checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def message_box(app, title="Ovinta"):
    """The open message box: (its node, its message text)."""
    for box in find_all(app, "alert") + find_all(app, "dialog"):
        labels = [l.name for l in find_all(box, "label") if l.name]
        if labels and box.name == title:
            return box, "\n".join(labels)
    return None


def list_entries(window):
    table = find(window, "tree") or find(window, "tree table") or find(window, "table")
    if table is None:
        return []
    cells = [c for c in find_all(table, "table cell") + find_all(table, "tree item")]
    return [c.name for c in cells if c.name and c.name != "PNG File(s)"]


# Pointer and keyboard -----------------------------------------------------------

def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def click(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", box.x + box.width // 2, box.y + box.height // 2)
    xdotool("click", "1")


def press_button(node, caption):
    button = wait_for("the button " + caption, lambda: find(node, "push button", caption))
    click(button)


def answer_box(session, expected_text, button):
    box, text = wait_for("a message box saying " + repr(expected_text[:40]),
                         lambda: message_box(session.app))
    if text != expected_text:
        raise Failure("message box says %r, expected %r" % (text, expected_text))
    press_button(box, button)
    wait_for("the message box to close", lambda: message_box(session.app) is None)


def program_window(session):
    """The X window of the program's main window, and the display it is on."""
    x = xdisplay.Display(session.env["DISPLAY"])
    pid = session.program.pid
    targets = []

    def walk(window):
        for child in window.query_tree().children:
            try:
                name = child.get_wm_name()
                owner = child.get_full_property(x.intern_atom("_NET_WM_PID"), Xatom.CARDINAL)
            except Exception:
                continue
            if name == "Ovinta" and owner and owner.value[0] == pid:
                targets.append(child)
            walk(child)

    walk(x.screen().root)
    if not targets:
        raise Failure("no X window of the program to close")
    return x, targets[0]


def send_close(x, window):
    """What a window manager sends when the user closes the window. Returns once
    the X server has passed the message on: the round trip (sync) matters, since
    an X server that finds a connection hung up closes it without reading the
    requests still waiting in it, so a message only flushed before the
    connection is closed is lost now and then, more often on a busy machine."""
    wm_protocols = x.intern_atom("WM_PROTOCOLS")
    wm_delete = x.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                         data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    x.sync()


def set_slider(window, percent):
    slider = find(window, "slider")
    click(slider)
    value = slider.queryValue()
    for _ in range(200):
        if round(value.currentValue) == percent:
            break
        xdotool("key", "Right" if value.currentValue < percent else "Left")
        time.sleep(0.01)
    wait_for("the slider at %d" % percent,
             lambda: round(slider.queryValue().currentValue) == percent)


def check_nothing_left(session, stage):
    """Nothing of the join is left: no result, no composed bitmap, no hidden
    partial file in the output folder, no tool copy in the temporary folder."""
    left = sorted(os.listdir(session.desktop))
    if left:
        raise Failure("closing the window %s left %s in the output folder" % (stage, left))
    private = os.path.join(session.temp, "ovinta-%d" % os.geteuid())
    tools = [t for t in ("nconvert", "tavlomer") if os.path.exists(os.path.join(private, t))]
    if tools:
        raise Failure("closing the window %s left the tool copy %s" % (stage, tools))


def start_join(session, prepare):
    """Starts the program afresh, `prepare`s a join in its window and starts it;
    the X connection and window to send the close to."""
    session.stop_program()
    window = session.start()
    prepare(window)
    x, target = program_window(session)
    press_button(window, "Start Joining")
    return window, x, target


def check_ends_after_close(session, stage, note=""):
    """The program ends within 5 s of the close and leaves nothing of the join."""
    try:
        session.program.wait(timeout=5)
    except subprocess.TimeoutExpired:
        box = message_box(session.app)
        shown = ", showing %r" % box[1] if box else ""
        raise Failure("the program still runs 5 s after its window was closed %s%s%s"
                      % (stage, shown, note))
    check_nothing_left(session, stage)


def child_process(pid, program, argument):
    """The id of a child of process `pid` running `program` with `argument`."""
    for children in glob.glob("/proc/%d/task/*/children" % pid):
        with open(children) as listing:
            ids = listing.read().split()
        for child in ids:
            try:
                with open("/proc/%s/cmdline" % child, "rb") as cmdline:
                    words = cmdline.read().split(b"\0")
            except OSError:
                continue
            if words[0].endswith(b"/" + program.encode()) and argument.encode() in words:
                return int(child)
    return None


def all_threads_stopped(pid):
    """Whether every thread of process `pid` is stopped (by SIGSTOP)."""
    states = []
    for stat_path in glob.glob("/proc/%d/task/*/stat" % pid):
        with open(stat_path) as stat_file:
            states.append(stat_file.read().rsplit(")", 1)[1].split()[0])
    return bool(states) and all(state == "T" for state in states)


def signal_pending(pid, number):
    """Whether signal `number` waits to be taken by process `pid`."""
    with open("/proc/%d/status" % pid) as status:
        fields = dict(line.split(":", 1) for line in status if ":" in line)
    pending = int(fields["SigPnd"], 16) | int(fields["ShdPnd"], 16)
    return bool(pending & (1 << (number - 1)))


def close_while_list_is_gathered(session, samples):
    """A full-sized join waits a second for each entry before its joiner runs: the
    close goes out as soon as the first entry shows, with three seconds and more
    of the join still to come."""
    stage = "while a full-sized join gathers its list"

    def prepare(window):
        click(find(window, "radio button", "Full-sized"))
        press_button(window, "Load Sample/Example Files")
        answer_box(session,
                   "Would you like this software to open the folder where these sample files "
                   "are stored (so that you can view them before working with them)?", "No")
        wait_for("the samples in the list", lambda: list_entries(window) == samples)

    window, x, target = start_join(session, prepare)
    progress = find(window, "progress bar")
    wait_for(stage, lambda: progress.queryValue().currentValue > 0, timeout=60, pause=0.01)
    seen = time.monotonic()
    send_close(x, target)
    x.close()
    check_ends_after_close(session, stage, " (the close went out %.2f s after the first "
                           "entry showed)" % (time.monotonic() - seen))


def close_during_final_conversion(session, picture, stop_signal=None):
    """A reduced-size join at 100 % of a big picture, closed while the converter
    turns the composed joined.bmp into PNG: its window closed, or the program asked
    to stop by `stop_signal` (a logout's SIGTERM, Ctrl+C's SIGINT), which must do
    the same and then end the program by that signal. The converter is held
    (SIGSTOP) from the moment it is seen until the window, told to close, has asked
    it to stop (SIGTERM waits in it), so the join cannot end before the close is
    handled, however quick or busy the machine; then it goes on, clears up and
    ends."""
    stage = "while a reduced-size join converts joined.bmp"
    if stop_signal is not None:
        stage += " (%s sent to the program)" % signal.Signals(stop_signal).name

    def prepare(window):
        click(find(window, "radio button", "Reduced-size:"))
        set_slider(window, 100)
        add_through_dialog(session, window, picture)
        wait_for("the big picture in the list", lambda: list_entries(window) == [picture])

    _, x, target = start_join(session, prepare)
    converter = wait_for("the converter to turn joined.bmp into PNG",
                         lambda: child_process(session.program.pid, "nconvert", "-composed"),
                         timeout=60, pause=0.005)
    os.kill(converter, signal.SIGSTOP)
    try:
        # Until every thread has stopped, one of them could still take the SIGTERM.
        wait_for("the converter to stop", lambda: all_threads_stopped(converter), pause=0.005)
        if stop_signal is None:
            send_close(x, target)
        else:
            os.kill(session.program.pid, stop_signal)
        x.close()
        wait_for("the window to ask the converter to stop once closed",
                 lambda: signal_pending(converter, signal.SIGTERM), timeout=5, pause=0.01)
    except BaseException:
        try:
            os.kill(converter, signal.SIGKILL)
        except ProcessLookupError:
            pass
        raise
    os.kill(converter, signal.SIGCONT)
    check_ends_after_close(session, stage)
    if stop_signal is not None and session.program.returncode != -stop_signal:
        raise Failure("asked to stop %s, the program ended with status %s, not by the signal"
                      % (stage, session.program.returncode))


def big_noise_picture(folder):
    """A picture whose conversion to PNG takes the converter a while (about a
    second), so that it is seen running: grey noise of 24 million pixels, which
    hardly compresses."""
    path = os.path.join(folder, "big-noise.png")
    Image.effect_noise((6000, 4000), 100).save(path, compress_level=1)
    return path


# Pictures -----------------------------------------------------------------------

def sample_paths():
    return sorted(os.path.join(SAMPLES_DIR, n) for n in os.listdir(SAMPLES_DIR))


def expected_full_join(paths, vertical):
    pictures = [Image.open(p).convert("RGBA") for p in paths]
    if vertical:
        size = (max(p.width for p in pictures), sum(p.height for p in pictures))
    else:
        size = (sum(p.width for p in pictures), max(p.height for p in pictures))
    canvas = Image.new("RGBA", size, (0, 0, 0, 0))
    offset = 0
    for picture in pictures:
        canvas.paste(picture, (0, offset) if vertical else (offset, 0))
        offset += picture.height if vertical else picture.width
    return canvas


def half_even(value):
    return int(round(value))  # Python rounds halves to the even neighbour


def check_full_join(result_path, paths, vertical):
    result = Image.open(result_path).convert("RGBA")
    expected = expected_full_join(paths, vertical)
    if result.size != expected.size:
        raise Failure("joined.png is %s, expected %s" % (result.size, expected.size))
    if list(result.getdata()) != list(expected.getdata()):
        raise Failure("joined.png's pixels differ from the pictures joined side by side")


def check_reduced_vertical_join(result_path, paths, percent):
    result = Image.open(result_path).convert("RGBA")
    scale = percent / 100.0
    scaled = [Image.open(p).convert("RGBA") for p in paths]
    sizes = [(half_even(p.width * scale), half_even(p.height * scale)) for p in scaled]
    width = max(w for w, _ in sizes)
    height = sum(h for _, h in sizes)
    if result.size != (width, height):
        raise Failure("reduced joined.png is %s, expected %s" % (result.size, (width, height)))
    y = 0
    for picture, (w, h) in zip(scaled, sizes):
        reference = picture.resize((w, h), Image.BILINEAR)
        placed = result.crop((0, y, w, y + h))
        # The placed picture must resemble the scaled picture, on its own colours
        # or laid over the canvas colour; a misplaced or missing picture does not.
        canvas_colour = result.getpixel((width - 1, height - 1))[:3] if w < width else (0, 0, 0)
        over = Image.new("RGBA", (w, h), canvas_colour + (255,))
        over.alpha_composite(reference)
        difference = min(mean_difference(placed, reference), mean_difference(placed, over))
        if difference > 16:
            raise Failure("picture at y %d differs from its scaled original by %.1f" % (y, difference))
        y += h


def mean_difference(a, b):
    pa, pb = list(a.convert("RGB").getdata()), list(b.convert("RGB").getdata())
    total = sum(abs(x - y) for p, q in zip(pa, pb) for x, y in zip(p, q))
    return total / (3.0 * max(1, len(pa)))


# The walk-through ---------------------------------------------------------------

def add_through_dialog(session, window, path):
    """Adds one picture through the real file dialog, by typing its path."""
    title = "Add File(s) - Hold Ctrl to select multiple files"
    press_button(window, "Add PNG File(s)")
    dialog = wait_for("the file dialog", lambda: find(session.app, "dialog", title))
    session.screenshot("file-dialog")
    wait_for("the file name field", lambda: [
        t for t in find_all(dialog, "text") if t.getState().contains(pyatspi.STATE_FOCUSED)])
    xdotool("type", "--delay", "5", path)
    xdotool("key", "Return")
    wait_for("the dialog to close", lambda: find(session.app, "dialog", title) is None)


def run(session):
    joined = os.path.join(session.desktop, "joined.png")
    window = session.start()
    session.screenshot("started")

    # Load the samples; decline to open their folder.
    press_button(window, "Load Sample/Example Files")
    answer_box(session,
               "Would you like this software to open the folder where these sample files are "
               "stored (so that you can view them before working with them)?", "No")
    samples = sample_paths()
    wait_for("the samples in the list", lambda: list_entries(window) == samples)

    # Add one picture through the real file dialog, by typing its path.
    add_through_dialog(session, window, ADDED_PICTURE)
    paths = samples + [ADDED_PICTURE]
    wait_for("the added picture in the list", lambda: list_entries(window) == paths)
    session.screenshot("list-filled")

    # A full-sized horizontal join.
    press_button(window, "Start Joining")
    answer_box(session, "Done.", "OK")
    check_full_join(joined, paths, vertical=False)

    # A bitmap joins the list: a reduced-size join converts it onto its own copy.
    bitmap = os.path.join(session.root, "photo.bmp")
    Image.open(samples[0]).convert("RGB").save(bitmap)
    add_through_dialog(session, window, bitmap)
    paths = paths + [bitmap]
    wait_for("the bitmap in the list", lambda: list_entries(window) == paths)

    # Up and down, reduced to 50 %.
    click(find(window, "radio button", "Up and down (vertical)"))
    click(find(window, "radio button", "Reduced-size:"))
    set_slider(window, 50)
    session.screenshot("vertical-reduced")
    press_button(window, "Start Joining")
    answer_box(session, "Done.", "OK")
    check_reduced_vertical_join(joined, paths, 50)

    # The options survive a restart, through the settings file.
    session.stop_program()
    stored = configparser.ConfigParser()
    stored.optionxform = str
    stored.read(session.settings_file())
    section = stored["Ovinta"]
    expected = {"Option1": "False", "Option2": "True", "Option6": "False", "Option7": "True",
                "Slider2": "50"}
    for key, value in expected.items():
        if section.get(key) != value:
            raise Failure("settings file holds %s=%r, expected %r" % (key, section.get(key), value))
    window = session.start()
    if not is_checked(find(window, "radio button", "Up and down (vertical)")):
        raise Failure("after a restart the vertical option is not selected")
    if not is_checked(find(window, "radio button", "Reduced-size:")):
        raise Failure("after a restart the reduced-size option is not selected")

    # Closing the window in the middle of a join ends the program within
    # seconds, and leaves nothing of the join behind: first while a full-sized
    # join gathers its list, then while a reduced-size join converts its composed
    # bitmap; asking the program to stop (SIGTERM) does the same.
    close_while_list_is_gathered(session, samples)
    big_picture = big_noise_picture(session.root)
    for stop_signal in (None, signal.SIGTERM):
        close_during_final_conversion(session, big_picture, stop_signal)

    # A named pipe in place of the settings file: the program says so once, leaves
    # the pipe alone and starts with its defaults.
    settings = session.settings_file()
    os.remove(settings)
    os.mkfifo(settings)
    session.launch()
    answer_box(session,
               "The settings could not be read from %s: a named pipe is in the file's place. "
               "The program starts with its default settings, and changes made now may not be "
               "kept." % settings, "OK")
    window = wait_for("the main window", session.find_window)
    session.screenshot("settings-file-is-a-pipe")
    if not is_checked(find(window, "radio button", "Left and right (horizontal)")):
        raise Failure("with the settings unreadable the default formation is not chosen")
    if not stat.S_ISFIFO(os.lstat(settings).st_mode):
        raise Failure("the named pipe in place of the settings file was replaced")

    # "Open With": files and folders named on the command line are in the list when
    # the window opens, as a drop of them adds them; a relative name is taken from
    # the folder the program was started in.
    session.stop_program()
    os.remove(settings)
    window = session.start(["pngsuite/basn6a08.png", SAMPLES_DIR], cwd=DATA_DIR)
    wait_for("the named files in the list",
             lambda: list_entries(window) == [ADDED_PICTURE] + samples)


def main():
    session = Session()
    try:
        run(session)
    except Exception as failure:  # keep what the screen showed, to look at
        shot = session.screenshot("failure")
        errors = ""
        if session.program and session.program.poll() is not None:
            errors = session.program.stderr.read().decode(errors="replace")
        tree = ""
        try:
            tree = "\n".join(dump(session.app))
        except Exception:
            pass
        print("FAILED: %s\nscreenshot: %s\n%s\n%s" % (failure, shot, errors, tree))
        session.close()
        return 1
    session.close()
    shutil.rmtree(SHOT_DIR, ignore_errors=True)
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())

"""A private desktop for driving the real Qt dialogs through AT-SPI.

Session starts its own Xvfb, its own D-Bus session bus and the AT-SPI bus
launcher on it, so the tests read the accessibility tree as a screen reader
would, and touch nothing of the machine's own desktop. pyatspi connects when
it is imported: import it only after Session.start().
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time


def _free_display():
    for n in range(140, 240):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise RuntimeError("no free X display number")


class Session:
    def __init__(self):
        self.procs = []
        self.tmp = tempfile.mkdtemp(prefix="zv_a11y_")

    def _spawn(self, args, **kw):
        p = subprocess.Popen(args, stdin=subprocess.DEVNULL, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def start(self):
        n = _free_display()
        self._spawn(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                break
            time.sleep(0.05)
        else:
            raise RuntimeError("Xvfb did not start")
        os.environ["DISPLAY"] = f":{n}"
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("dbus-daemon gave no address")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        # Everything below talks to this bus and this display only.
        for name in ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY"):
            os.environ.pop(name, None)
        os.environ["XDG_RUNTIME_DIR"] = self.tmp
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        os.environ["QT_ACCESSIBILITY"] = "1"
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The launcher owns org.a11y.Bus once it is ready.
        for _ in range(100):
            r = subprocess.run(["dbus-send", "--session", "--print-reply",
                                "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            if r.returncode == 0 and "unix:" in r.stdout:
                return self
            time.sleep(0.1)
        raise RuntimeError("the AT-SPI bus did not start")

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for p in reversed(self.procs):
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        for p in self.procs:
            if p.stdout is not None:
                p.stdout.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

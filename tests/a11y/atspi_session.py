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


class Session:
    def __init__(self):
        self.procs = []
        self.tmp = tempfile.mkdtemp(prefix="zv_a11y_")

    def _spawn(self, args, **kw):
        p = subprocess.Popen(args, stdin=subprocess.DEVNULL, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def start(self):
        # Xvfb picks a free display itself and writes its number: two
        # sessions started at once never share one.
        read_end, write_end = os.pipe()
        # No reset when the last client leaves: a host connecting then fails.
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0",
                     "1280x1024x24", "-nolisten", "tcp"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            n = numbers.readline().strip()
        if not n.isdigit():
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

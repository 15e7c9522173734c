"""Finding and driving the dialogs of zarvelon-host through AT-SPI.

Controls are found by role and name, as a screen reader names them, never by
position. A field's name is its own or that of the label tied to it (the
"labelled by" relation, which is how Qt names drop-downs on Linux).
"""

import os
import shutil
import subprocess
import tempfile
import time

import pyatspi

# Roles a control of a dialog may have, and those a screen reader must be
# able to name.
CONTROL_ROLES = {"label", "text", "push button", "check box", "radio button", "panel",
                 "grouping", "combo box", "tree", "table", "progress bar", "separator", "image",
                 "filler"}
NAMED_ROLES = {"text", "push button", "check box", "radio button", "combo box", "tree",
               "table", "progress bar"}
# The glyph texts an icon button showed before it said what it does.
GLYPH_NAMES = {"...", "+", "x", "X", "D", "add", "delete", "dish", "edit"}
# Parts of a control that belong to it rather than to the dialog.
INNER_ROLES = {"table cell", "table column header", "list", "list item", "scroll bar",
               "menu", "menu item", "table row header", "window"}


class Failure(AssertionError):
    pass


def wait_for(what, probe, timeout=15.0, step=0.05):
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(step)


def children(acc):
    out = []
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            out.append(child)
    return out


def role(acc):
    return acc.getRoleName()


def label_names(acc):
    names = []
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
    return names


def names_of(acc):
    """Every name a screen reader would give the control."""
    names = [acc.name] if acc.name else []
    return names + [n for n in label_names(acc) if n]


def spoken_name(acc):
    """What a screen reader announces: the label for fields, else the name."""
    if role(acc) in ("combo box", "text"):
        labels = [n for n in label_names(acc) if n]
        if labels:
            return labels[0]
    return acc.name


def controls(dialog):
    """The dialog's controls, in their order, without their inner parts."""
    out = []

    def walk(acc):
        for child in children(acc):
            if role(child) in INNER_ROLES:
                continue
            out.append(child)
            if role(child) in ("panel", "grouping", "filler"):
                walk(child)

    walk(dialog)
    return out


def find(dialog, want_role, name, timeout=5.0):
    def probe():
        for c in controls(dialog):
            if role(c) == want_role and name in names_of(c):
                return c
        return None

    try:
        return wait_for(f"{want_role} '{name}'", probe, timeout)
    except Failure:
        seen = ", ".join(f"{role(c)} {names_of(c)}" for c in controls(dialog))
        raise Failure(f"no {want_role} named '{name}' in '{dialog.name}'; it has: {seen}")


def states(acc):
    return acc.getState()


def is_checked(acc):
    return states(acc).contains(pyatspi.STATE_CHECKED)


def press(acc):
    """Runs the control's first action ("Press", "Toggle"), as a click does."""
    if not states(acc).contains(pyatspi.STATE_ENABLED):
        raise Failure(f"{role(acc)} '{acc.name}' is disabled")
    action = acc.queryAction()
    if action.nActions < 1:
        raise Failure(f"{role(acc)} '{acc.name}' offers no action")
    action.doAction(0)


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def set_text(acc, value):
    """Replaces a field's text, as typing over it does; a disabled or
    read-only field takes none."""
    if not states(acc).contains(pyatspi.STATE_ENABLED) or \
            not states(acc).contains(pyatspi.STATE_EDITABLE):
        raise Failure(f"{role(acc)} '{spoken_name(acc)}' cannot be typed into")
    if not acc.queryEditableText().setTextContents(value):
        raise Failure(f"{role(acc)} '{spoken_name(acc)}' refused the text")


def table_rows(tree):
    """The cell texts of a report list, row by row."""
    table = tree.queryTable()
    return [[table.getAccessibleAt(r, c).name for c in range(table.nColumns)]
            for r in range(table.nRows)]


def select_row(tree, first_cell):
    """Selects the row whose first cell reads first_cell, through the table
    interface, as a click on the row does."""
    rows = table_rows(tree)
    for r, cells in enumerate(rows):
        if cells and cells[0] == first_cell:
            if not tree.queryTable().addRowSelection(r):
                raise Failure(f"'{tree.name}' refused to select row {r}")
            return r
    raise Failure(f"no row '{first_cell}' in '{tree.name}': {rows}")


def labels(dialog):
    """The texts of the dialog's labels (status lines included), in order."""
    return [c.name for c in controls(dialog) if role(c) == "label"]


def value_of(acc):
    """A progress bar's or a slider's current value."""
    return acc.queryValue().currentValue


def selected_rows(tree):
    return list(tree.queryTable().getSelectedRows())


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


KEY_UP, KEY_DOWN, KEY_RETURN, KEY_TAB = 0xFF52, 0xFF54, 0xFF0D, 0xFF09


def choose(combo, entry):
    """Picks an entry of a drop-down as a keyboard user does: its menu
    opened through its action, the arrows to the entry, Enter."""
    inner = [c for c in children(combo) if role(c) == "list"]
    if not inner:
        raise Failure(f"combo box '{spoken_name(combo)}' has no list")
    items = [c.name for c in children(inner[0])]
    if entry not in items:
        raise Failure(f"no '{entry}' in '{spoken_name(combo)}': {items}")
    steps = items.index(entry) - (items.index(combo.name) if combo.name in items else 0)
    action = combo.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("ShowMenu") if "ShowMenu" in names else 0)
    wait_for("the drop-down's menu",
             lambda: inner[0].getState().contains(pyatspi.STATE_SHOWING))
    for _ in range(abs(steps)):
        key(KEY_DOWN if steps > 0 else KEY_UP)
    key(KEY_RETURN)
    wait_for(f"'{entry}' chosen", lambda: combo.name == entry)


# Texts that name nothing on their own: units and the words that join or
# continue another label ("Lowest [ ] and [ ] MHz", "LNB low freq [ ] high").
UNIT_OR_JOINING_WORDS = {"mhz", "khz", "hz", "ghz", "ms", "db", "deg.", "deg", "v", "%",
                         "ksym/s", "and", "or", "to", "from", "high", "low"}


def names_nothing(text):
    return text.strip().rstrip(":").strip().lower() in UNIT_OR_JOINING_WORDS


def extents(acc):
    return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def same_line_left_of(label, control):
    """The label sits on the control's line and ends before it starts."""
    lx, ly, lw, lh = extents(label)
    cx, cy, cw, ch = extents(control)
    return ly < cy + ch and cy < ly + lh and lx + lw <= cx + 2


def containers(dialog):
    """Each container of the dialog (itself, its panels and groupings) with
    its visible controls in order."""
    out = []

    def walk(acc):
        kids = [c for c in children(acc) if role(c) not in INNER_ROLES]
        out.append((acc, [c for c in kids if states(c).contains(pyatspi.STATE_VISIBLE)]))
        for c in kids:
            if role(c) in ("panel", "grouping", "filler"):
                walk(c)

    walk(dialog)
    return out


def group_of(top, container, siblings, choice):
    """The group a radio or check box belongs to as a user sees it: the
    grouping that holds it, else the label heading the row of choices it
    is one of (not a unit or a joining word)."""
    # Qt reads a group box as a named panel.
    if container is not top and role(container) in ("grouping", "panel") and container.name:
        return container.name
    at = siblings.index(choice)
    first = at
    while first > 0 and role(siblings[first - 1]) in ("radio button", "check box"):
        first -= 1
    if first == 0:
        return None
    label = siblings[first - 1]
    if role(label) != "label" or not label.name or names_nothing(label.name):
        return None
    return label.name.rstrip(": ") if same_line_left_of(label, siblings[first]) else None


def grouping_problems(dialog):
    """A radio or check box whose name leaves out its group, and a field
    labelled by a unit or a joining word."""
    problems = []
    for container, siblings in containers(dialog):
        for c in siblings:
            where = f"{dialog.name}: {role(c)} '{c.name}'"
            for target in label_names(c):
                if names_nothing(target):
                    problems.append(f"{where} is labelled by '{target}', which names nothing")
            if role(c) not in ("radio button", "check box"):
                continue
            group = group_of(dialog, container, siblings, c)
            if group and not c.name.startswith(group + ": "):
                problems.append(f"{where} does not say its group '{group}'")
    return problems


def conformance_problems(dialog):
    """What a screen reader could not tell: a control without a name, one
    of a role no dialog control has, an icon button named by its glyph,
    a lone radio (a radio is one of a group), a choice without its group,
    a field labelled by a unit or a joining word."""
    problems = grouping_problems(dialog)
    radios = 0
    for c in controls(dialog):
        # What is not shown is not read; the templates' own check covers it.
        if not states(c).contains(pyatspi.STATE_VISIBLE):
            continue
        r = role(c)
        where = f"{dialog.name}: {r} '{c.name}'"
        if r not in CONTROL_ROLES:
            problems.append(f"{where} has a role no dialog control has")
        if r in NAMED_ROLES and not names_of(c):
            problems.append(f"{where} has no name")
        if r == "push button" and c.name in GLYPH_NAMES:
            problems.append(f"{where} is named by its glyph, not by what it does")
        if r == "radio button":
            radios += 1
    if radios == 1:
        problems.append(f"{dialog.name}: a radio button alone")
    if not dialog.name:
        problems.append("a dialog without a title")
    return problems


class Host:
    """zarvelon-host in a folder of its own (the satellites and settings
    beside it are the test's), its dialogs read through AT-SPI."""

    LIBRARIES = ("libZarvelon_SourceHelper.so", "libZarvelon_UiQt.so")

    def __init__(self, bin_dir, plugin="Zarvelon_TestSource"):
        self.dir = tempfile.mkdtemp(prefix="zv_a11y_host_")
        self.plugin = plugin
        shutil.copy(os.path.join(bin_dir, "zarvelon-host"), self.dir)
        for lib in self.LIBRARIES + (f"lib{plugin}.so",):
            shutil.copy(os.path.join(bin_dir, lib), self.dir)
        os.mkdir(os.path.join(self.dir, "Satellites"))
        self.proc = None
        self.output = ""

    def satellite(self, code, title, muxes):
        lines = ["[SATTYPE]", "1=" + code, "2=" + title, "[DVB]", f"0={len(muxes)}"]
        lines += [f"{k + 1}={m}" for k, m in enumerate(muxes)]
        with open(os.path.join(self.dir, "Satellites", code + ".ini"), "wb") as out:
            out.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))

    def write(self, name, text):
        """A file of the test's beside the host (the plug-in's settings, a
        channel list, an input to import); folders made as needed."""
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(text.encode("latin-1"))
        return path

    def read(self, name):
        """A file beside the host as text; empty when there is none."""
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return ""
        with open(path, encoding="latin-1") as f:
            return f.read()

    def settings_text(self):
        return self.read("zarvelon-host.ini")

    def start(self, *args):
        self.proc = subprocess.Popen(
            [os.path.join(self.dir, "zarvelon-host"), "--plugin", self.plugin,
             "--no-status", *args],
            cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, text=True, errors="replace")
        return self

    def app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for a in children(desktop):
            try:
                if a.get_process_id() == self.proc.pid:
                    return a
            except Exception:
                continue
        return None

    def dialogs(self):
        """The dialogs and message boxes the host shows now."""
        if self.proc.poll() is not None:
            out = self.finish()
            raise Failure(f"the host ended with {self.proc.returncode}:\n{out}")
        a = self.app()
        if a is None:
            return []
        return [w for w in children(a)
                if role(w) in ("dialog", "alert") and states(w).contains(pyatspi.STATE_SHOWING)]

    # Generous: the machine may be busy with the other suites.
    def dialog(self, title, timeout=30.0):
        def probe():
            for w in self.dialogs():
                if w.name == title:
                    return w
            return None

        return wait_for(f"dialog '{title}'", probe, timeout)

    def any_dialog(self, timeout=30.0):
        return wait_for("a dialog", lambda: (self.dialogs() or [None])[0], timeout)

    def gone(self, dialog, timeout=10.0):
        def probe():
            try:
                return self.proc.poll() is not None or \
                    not dialog.getState().contains(pyatspi.STATE_SHOWING)
            except Exception:
                return True

        wait_for(f"'{dialog.name}' to close", probe, timeout)

    def finish(self, timeout=20.0):
        if self.proc is None:
            return self.output
        try:
            out, _ = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            out, _ = self.proc.communicate()
            out += "\n(killed: the host did not end)"
        self.output = out
        return out

    def close(self):
        if self.proc is not None:
            if self.proc.poll() is None:
                self.proc.kill()
            self.proc.communicate()
        shutil.rmtree(self.dir, ignore_errors=True)


def screenshot(dialog, path):
    """The dialog's pixels from the screen, for people to look at."""
    x, y, w, h = dialog.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    time.sleep(0.2)  # painted after the last change
    subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path

"""The helper's dialogs on the real Qt backend, driven through AT-SPI as a
screen reader user would: controls found by role and name, lists chosen
through their table interface, buttons pressed through their action.

Usage: dialogs_test.py BIN_DIR SOURCE_DIR SCREENSHOT_DIR [unittest options]
One private desktop (Xvfb, D-Bus, AT-SPI) serves every case.
"""

import os
import re
import sys
import unittest
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_session import Session  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)  # pyatspi's own calls
BIN, SOURCE, SHOTS = sys.argv[1:4]
del sys.argv[1:4]
SESSION = Session().start()
import zv_atspi as at  # noqa: E402  (pyatspi connects on import)

TUNE_TITLE = "Tune Zarvelon Test Source"


def registered_dialogs():
    """The dialog words of the helper's export table: every dialog the
    host's --dialog opens, those added later included."""
    text = open(os.path.join(SOURCE, "sourcehelper", "exports.cmake")).read()
    return [m.group(1) for m in re.finditer(r'"\d+ \w+ \w+ (\w+)"', text)]


class DialogCase(unittest.TestCase):
    def setUp(self):
        self.host = at.Host(BIN)
        self.host.satellite("0192", "Astra 1", ["10714,H,22000,56,First", "11778,V,27500,00,Second"])
        self.host.satellite("0130", "Hotbird", ["11034,V,27500,34,Third"])

    def tearDown(self):
        self.host.close()

    def conforms(self, dialog, shot=None):
        problems = at.conformance_problems(dialog)
        self.assertEqual(problems, [], "\n".join(problems))
        if shot:
            at.screenshot(dialog, os.path.join(SHOTS, f"a11y_{shot}.png"))

    def open_tune(self):
        self.host.start("--dialog", "dvbs", "--no-stream", "--", "tune=1")
        return self.host.dialog(TUNE_TITLE)


class TuneDialogTest(DialogCase):
    def test_satellite_and_mux_fill_the_fields_warning_and_tune(self):
        tune = self.open_tune()
        self.conforms(tune)
        satellites = at.find(tune, "tree", "Satellites")
        self.assertEqual([r[1] for r in at.table_rows(satellites)], ["Astra 1", "Hotbird"])
        at.select_row(satellites, "19.2 E")
        muxes = at.find(tune, "tree", "Muxes")
        at.wait_for("the muxes of Astra 1", lambda: len(at.table_rows(muxes)) == 2)
        at.select_row(muxes, "11778")
        at.wait_for("the mux's frequency",
                    lambda: at.text_of(at.find(tune, "text", "Frequency")) == "11778")
        self.assertEqual(at.text_of(at.find(tune, "text", "Symbol Rate")), "27500")
        self.assertTrue(at.is_checked(at.find(tune, "radio button", "Vertical/RHCP")))
        self.assertFalse(at.is_checked(at.find(tune, "radio button", "Horizontal/LHCP")))
        # The tone's check box changes as by a click.
        tone = at.find(tune, "check box", "Enabled")
        was = at.is_checked(tone)
        at.press(tone)
        at.wait_for("the tone changed", lambda: at.is_checked(tone) != was)
        # The switch inputs are one group of radios: choosing one clears the rest.
        at.press(at.find(tune, "radio button", "D2"))
        at.wait_for("D2 checked", lambda: at.is_checked(at.find(tune, "radio button", "D2")))
        self.assertFalse(at.is_checked(at.find(tune, "radio button", "None")))
        # D2's LNB comes from the input setup, whose field is not typed in;
        # without a switch input the user types it.
        lnb = at.find(tune, "text", "LNB frequency")
        self.assertFalse(at.states(lnb).contains(at.pyatspi.STATE_ENABLED))
        at.press(at.find(tune, "radio button", "None"))
        at.wait_for("D2 cleared", lambda: not at.is_checked(at.find(tune, "radio button", "D2")))
        at.wait_for("the LNB field open", lambda: at.states(lnb).contains(at.pyatspi.STATE_ENABLED))
        at.set_text(lnb, "0")
        at.screenshot(tune, os.path.join(SHOTS, "a11y_tune_dvbs.png"))
        at.press(at.find(tune, "push button", "Tune"))

        warning = self.host.dialog("LNB Frequency Warning")
        self.conforms(warning, "lnb_warning")
        texts = [c.name for c in at.controls(warning) if at.role(c) == "label"]
        self.assertIn("Warning: The LNB frequency is zero.", texts)
        at.press(at.find(warning, "push button", "Yes"))

        out = self.host.finish()
        self.assertIn("SourceHelper_DVBSTuneDialog returned 1", out)
        # Vertical is polarity 0; no switch input.
        self.assertIn("tune 11778 MHz, polarity 0, symbol rate 27500, LNB 0 MHz, "
                      f"22kHz {0 if was else 1}, DiSEqC input 0", out)
        self.assertEqual(self.host.proc.returncode, 0, out)

    def test_icon_buttons_add_a_satellite(self):
        tune = self.open_tune()
        # Adding is beside a chosen satellite.
        at.select_row(at.find(tune, "tree", "Satellites"), "13.0 E")
        at.press(at.find(tune, "push button", "Add satellite"))
        add = self.host.dialog("Add Satellite")
        self.conforms(add, "add_satellite")
        at.set_text(at.find(add, "text", "Satellite Name"), "Testsat")
        at.set_text(at.find(add, "text", "Orbital Position"), "28.2")
        at.press(at.find(add, "radio button", "East"))
        at.press(at.find(add, "push button", "OK"))
        self.host.gone(add)
        satellites = at.find(tune, "tree", "Satellites")
        at.wait_for("the new satellite",
                    lambda: ["28.2 E", "Testsat"] in at.table_rows(satellites))
        at.press(at.find(tune, "push button", "Cancel"))
        self.host.gone(tune)

    def test_message_box_reads_its_text_and_buttons(self):
        tune = self.open_tune()
        satellites = at.find(tune, "tree", "Satellites")
        at.select_row(satellites, "13.0 E")
        for answer, kept in (("No", True), ("Yes", False)):
            at.press(at.find(tune, "push button", "Delete satellite"))
            box = self.host.dialog("Zarvelon Source Helper")
            texts = [c.name for c in at.controls(box) if at.role(c) == "label"]
            self.assertIn('Are you sure you want to remove satellite "Hotbird"?', texts)
            buttons = sorted(c.name for c in at.controls(box) if at.role(c) == "push button")
            self.assertEqual(buttons, ["No", "Yes"])
            self.conforms(box, "delete_satellite_box")
            at.press(at.find(box, "push button", answer))
            self.host.gone(box)
            at.wait_for(f"Hotbird {'kept' if kept else 'removed'}",
                        lambda: (["13.0 E", "Hotbird"] in at.table_rows(satellites)) == kept)
        at.press(at.find(tune, "push button", "Cancel"))
        self.host.gone(tune)

    def test_input_setup_ok_commits_the_table(self):
        tune = self.open_tune()
        at.press(at.find(tune, "push button", "Input Setup"))
        setup = self.host.dialog("Satellite Input Setup")
        self.conforms(setup, "input_setup")
        at.choose(at.find(setup, "combo box", "LNB Type"), "Stacked")
        # The fields' names follow their labels.
        at.set_text(at.find(setup, "text", "LNB H/L freq"), "11250")
        at.set_text(at.find(setup, "text", "V/R"), "10675")
        at.choose(at.find(setup, "combo box", "LNB Type"), "Multi band")
        at.set_text(at.find(setup, "text", "LNB low freq"), "9750")
        at.set_text(at.find(setup, "text", "high"), "10600")
        at.set_text(at.find(setup, "text", "Switch Freq"), "11700")
        at.press(at.find(setup, "push button", "OK"))
        self.host.gone(setup)
        at.press(at.find(tune, "push button", "Tune"))
        warning = self.host.dialog("LNB Frequency Warning")
        at.press(at.find(warning, "push button", "Yes"))
        out = self.host.finish()
        self.assertIn("SourceHelper_DVBSTuneDialog returned 1", out)
        settings = self.host.settings_text()
        self.assertRegex(settings, r"\[lnb1\][^\[]*lof_low=9750", settings)
        self.assertRegex(settings, r"\[lnb1\][^\[]*lof_high=10600", settings)
        self.assertRegex(settings, r"\[lnb1\][^\[]*switch=11700", settings)


class PositionerTest(DialogCase):
    def test_buttons_send_their_diseqc_messages(self):
        self.host.start("--dialog", "positioner", "--no-stream", "--", "tune=1")
        positioner = self.host.dialog("DiSEqC Positioner Controller")
        self.conforms(positioner, "positioner")
        at.press(at.find(positioner, "push button", "DiSEqC 2"))
        at.press(at.find(positioner, "push button", "<< East"))
        at.set_text(at.find(positioner, "text", "Satellite Position"), "5")
        at.press(at.find(positioner, "push button", "Go To"))
        # The log of messages is the test source's; the host ends on a kill.
        out = self.host.finish(timeout=2)
        sent = [l.split("DiSEqC ")[1] for l in out.splitlines() if l.startswith("testsource: DiSEqC ")]
        # Port 2 committed; one step east; stored position 5.
        at_press = sent[sent.index("E0 10 38 C4"):]
        self.assertEqual(at_press, ["E0 10 38 C4", "E0 31 68 FF", "E0 31 6B 05"], out)


class NetworkStreamTest(DialogCase):
    def test_a_stream_chosen_from_the_recent_list(self):
        with open(os.path.join(self.host.dir, "TCP.lst"), "wb") as out:
            out.write(b"127.0.0.1\t5001\tFirst feed\r\n127.0.0.2\t5002\tSecond feed\r\n")
        self.host.start("--dialog", "tcp", "--no-stream", "--", "tune=1")
        dialog = self.host.dialog("TCP/IP Source")
        recent = at.find(dialog, "tree", "Recently Used")
        self.assertEqual(at.table_rows(recent), [["127.0.0.1", "5001", "First feed"],
                                                 ["127.0.0.2", "5002", "Second feed"]])
        at.select_row(recent, "127.0.0.2")
        at.wait_for("the chosen stream's address",
                    lambda: at.text_of(at.find(dialog, "text", "IP Address")) == "127.0.0.2")
        self.assertEqual(at.text_of(at.find(dialog, "text", "Port Number")), "5002")
        self.conforms(dialog, "tcp_recent")
        at.press(at.find(dialog, "push button", "OK"))
        out = self.host.finish()
        self.assertIn("SourceHelper_TCPTuneDialog returned 1", out)
        self.assertIn("stream 127.0.0.2 port 5002", out)
        # The stream tuned last heads the list.
        with open(os.path.join(self.host.dir, "TCP.lst"), "rb") as f:
            self.assertTrue(f.read().startswith(b"127.0.0.2\t5002"))


class ConformanceTest(DialogCase):
    def test_every_registered_dialog(self):
        names = registered_dialogs()
        self.assertIn("dvbs", names)
        for name in names:
            with self.subTest(dialog=name):
                host = at.Host(BIN)
                try:
                    host.start("--dialog", name, "--no-stream", "--", "tune=1")
                    self.conforms(host.any_dialog(), f"walk_{name}")
                finally:
                    host.close()


if __name__ == "__main__":
    try:
        unittest.main(verbosity=2)
    finally:
        SESSION.stop()

"""The helper's dialogs on the real Qt backend, driven through AT-SPI as a
screen reader user would: controls found by role and name, lists chosen
through their table interface, buttons pressed through their action.

Usage: dialogs_test.py BIN_DIR SOURCE_DIR SCREENSHOT_DIR [unittest options]
One private desktop (Xvfb, D-Bus, AT-SPI) serves every case.
"""

import os
import re
import subprocess
import sys
import time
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


def exported_dialogs():
    """The dialog words of the helper's export table."""
    with open(os.path.join(SOURCE, "sourcehelper", "exports.cmake")) as f:
        text = f.read()
    return [m.group(1) for m in re.finditer(r'"\d+ \w+ \w+ ([\w-]+)"', text)]


def openable_dialogs():
    """Every dialog the host's --dialog opens, as it lists them to a user
    who names none of them: the export table's and the import dialogs,
    those added later included; "tune" is the plug-in's own."""
    r = subprocess.run([os.path.join(BIN, "zarvelon-host"), "--dialog", "?"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    listed = re.search(r"unknown dialog \? \(([^)]*)\)", r.stderr)
    if listed is None:
        raise AssertionError(f"the host lists no dialogs: {r.stderr}")
    return [w for w in listed.group(1).split(", ") if w != "tune"]


def frontend_settings(standard, transmitters, signal_wait=20):
    """Zarvelon_DVBFrontend.ini for its simulated front end: (name, system,
    kHz, lock ms) per transmitter."""
    lines = ["[frontend]", "backend=simulated", f"standard={standard}",
             f"signal_wait={signal_wait}", "lock_wait=300", "[simulated]", "realtime=1"]
    for name, system, khz, lock_ms in transmitters:
        lines += [f"[transmitter {name}]", f"system={system}", f"frequency={khz}",
                  f"lock_time={lock_ms}"]
    return "\r\n".join(lines) + "\r\n"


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
        tone = at.find(tune, "check box", "22KHz Tone: Enabled")
        was = at.is_checked(tone)
        at.press(tone)
        at.wait_for("the tone changed", lambda: at.is_checked(tone) != was)
        # The switch inputs are one group of radios: choosing one clears the rest.
        at.press(at.find(tune, "radio button", "Switch Input: D2"))
        at.wait_for("D2 checked", lambda: at.is_checked(at.find(tune, "radio button", "Switch Input: D2")))
        self.assertFalse(at.is_checked(at.find(tune, "radio button", "Switch Input: None")))
        # D2's LNB comes from the input setup, whose field is not typed in;
        # without a switch input the user types it.
        lnb = at.find(tune, "text", "LNB frequency")
        self.assertFalse(at.states(lnb).contains(at.pyatspi.STATE_ENABLED))
        at.press(at.find(tune, "radio button", "Switch Input: None"))
        at.wait_for("D2 cleared", lambda: not at.is_checked(at.find(tune, "radio button", "Switch Input: D2")))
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
        at.set_text(at.find(setup, "text", "LNB high freq"), "10675")
        at.choose(at.find(setup, "combo box", "LNB Type"), "Multi band")
        at.set_text(at.find(setup, "text", "LNB low freq"), "9750")
        at.set_text(at.find(setup, "text", "LNB high freq"), "10600")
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


class RememberedTest(DialogCase):
    def test_the_warning_declined_and_the_last_tuning_come_back(self):
        tune = self.open_tune()
        at.set_text(at.find(tune, "text", "Frequency"), "12345")
        at.set_text(at.find(tune, "text", "Symbol Rate"), "27500")
        at.set_text(at.find(tune, "text", "LNB frequency"), "0")
        at.press(at.find(tune, "push button", "Tune"))
        warning = self.host.dialog("LNB Frequency Warning")
        at.press(at.find(warning, "check box", "Don't show this warning again"))
        at.press(at.find(warning, "push button", "Yes"))
        out = self.host.finish()
        self.assertIn("SourceHelper_DVBSTuneDialog returned 1", out)
        # The next start: the dialog opens on what was tuned, and Tune with
        # the LNB still at zero asks nothing.
        tune = self.open_tune()
        at.wait_for("the last frequency",
                    lambda: at.text_of(at.find(tune, "text", "Frequency")) == "12345")
        self.assertEqual(at.text_of(at.find(tune, "text", "Symbol Rate")), "27500")
        at.press(at.find(tune, "push button", "Tune"))
        out = self.host.finish()
        self.assertIn("SourceHelper_DVBSTuneDialog returned 1", out)
        self.assertNotIn("LNB Frequency Warning", out)
        self.assertRegex(self.host.settings_text(), r"\[dialogs\][^\[]*no_lnb_zero_warning=1")
        self.assertRegex(self.host.settings_text(), r"\[tuning dvbs\][^\[]*frequency=12345")


class PositionerTest(DialogCase):
    def test_buttons_send_their_diseqc_messages(self):
        self.host.start("--dialog", "positioner", "--no-stream", "--", "tune=1")
        positioner = self.host.dialog("DiSEqC Positioner Controller")
        self.conforms(positioner, "positioner")
        at.press(at.find(positioner, "push button", "DiSEqC 2"))
        at.press(at.find(positioner, "push button", "<< East"))
        at.set_text(at.find(positioner, "text", "Satellite Position"), "5")
        at.press(at.find(positioner, "push button", "Memories: Go To"))
        # The log of messages is the test source's; the host ends on a kill.
        out = self.host.finish(timeout=2)
        sent = [l.split("DiSEqC ")[1] for l in out.splitlines() if l.startswith("testsource: DiSEqC ")]
        # Port 2 committed; one step east; stored position 5.
        at_press = sent[sent.index("E0 10 38 C4"):]
        self.assertEqual(at_press, ["E0 10 38 C4", "E0 31 68 FF", "E0 31 6B 05"], out)


class SatelliteFrontendTest(unittest.TestCase):
    def test_usals_swings_the_motorised_dish_and_the_tune_locks(self):
        """The DVB plug-in's simulated dish: its motorised dish behind
        DiSEqC port 4 sees Thor 0.8W only after the positioner's USALS
        Go To has gone through the plug-in to the cable."""
        host = at.Host(BIN, "Zarvelon_DVBFrontend")
        try:
            host.write("Zarvelon_DVBFrontend.ini",
                       "[frontend]\r\nbackend=simulated\r\nstandard=dvbs\r\nsignal_wait=20\r\n"
                       "lock_wait=300\r\n[simulated]\r\nrealtime=1\r\n")
            host.start("--dialog", "positioner", "--seconds", "1", "-o", os.devnull,
                       "--", "dvbs", "11216", "v", "24500", "9750", "0", "4")
            positioner = host.dialog("DiSEqC Positioner Controller")
            at.set_text(at.find(positioner, "text", "Location - Lat."), "52.000")
            at.set_text(at.find(positioner, "text", "Lon."), "0.000")
            at.set_text(at.find(positioner, "text", "Orbital Location"), "-0.800")
            at.press(at.find(positioner, "push button", "USALS: Go To"))
            # The press is delivered on its own; its messages go out before the close.
            time.sleep(1.0)
            positioner.queryComponent().grabFocus()
            at.key(0xFF1B)  # Escape closes the dialog
            out = host.finish(timeout=20)
            self.assertIn("SourceHelper: USALS: e0 31 6e", out)
            self.assertIn("tuner:         DVB-S QPSK FEC auto 11216 MHz V/R 24500 ksym/s", out)
            self.assertIn("dish:          LNB 9750 MHz, tone off, 13 V (V/R), DiSEqC port 4", out)
            self.assertIn('service:       1 "Thor 0.8W 11216 V"', out)
        finally:
            host.close()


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


class StreamEditingTest(DialogCase):
    def test_focus_leaves_the_list_and_the_address_is_read_only(self):
        with open(os.path.join(self.host.dir, "TCP.lst"), "wb") as out:
            out.write(b"127.0.0.1\t5001\tFirst feed\r\n127.0.0.2\t5002\tSecond feed\r\n")
        self.host.start("--dialog", "tcp", "--no-stream", "--", "tune=1")
        dialog = self.host.dialog("TCP/IP Source")
        recent = at.find(dialog, "tree", "Recently Used")
        table = recent.queryTable()

        def focused_cells():
            return [(r, c) for r in range(table.nRows) for c in range(table.nColumns)
                    if table.getAccessibleAt(r, c).getState().contains(at.pyatspi.STATE_FOCUSED)]

        def list_focused():
            return at.states(recent).contains(at.pyatspi.STATE_FOCUSED) or focused_cells()

        # The keyboard: Tab from the address to the list, whose arrow keys
        # choose the row.
        address = at.find(dialog, "text", "IP Address")
        address.queryComponent().grabFocus()
        at.wait_for("the field focused", lambda: at.states(address).contains(at.pyatspi.STATE_FOCUSED))
        for _ in range(8):
            if list_focused():
                break
            at.key(at.KEY_TAB)
            time.sleep(0.1)
        at.wait_for("the list focused", list_focused)
        at.key(at.KEY_DOWN)
        at.key(at.KEY_DOWN)
        at.wait_for("the chosen stream's address", lambda: at.text_of(address) == "127.0.0.2")
        # The focus moves on to the field: no cell of the list stays focused.
        address.queryComponent().grabFocus()
        at.wait_for("the field focused", lambda: at.states(address).contains(at.pyatspi.STATE_FOCUSED))
        self.assertEqual(focused_cells(), [])
        at.select_row(recent, "127.0.0.2")
        at.press(at.find(dialog, "push button", "Edit description"))
        edit = self.host.dialog("Edit Stream Description")
        self.conforms(edit, "edit_stream_description")
        value = at.find(edit, "text", "Address")
        self.assertEqual(at.text_of(value), "127.0.0.2")
        self.assertFalse(at.states(value).contains(at.pyatspi.STATE_EDITABLE))
        self.assertTrue(at.states(value).contains(at.pyatspi.STATE_READ_ONLY))
        with self.assertRaises(at.Failure):
            at.set_text(value, "10.0.0.1")
        self.assertTrue(at.states(at.find(edit, "text", "Description"))
                        .contains(at.pyatspi.STATE_EDITABLE))
        at.press(at.find(edit, "push button", "Cancel"))
        self.host.gone(edit)
        at.press(at.find(dialog, "push button", "Delete stream"))
        at.wait_for("the row deleted", lambda: recent.queryTable().nRows == 1)
        at.press(at.find(dialog, "push button", "Cancel"))
        self.host.gone(dialog)


class TerrestrialTest(DialogCase):
    def frontend(self, standard, transmitters, signal_wait=20):
        host = at.Host(BIN, "Zarvelon_DVBFrontend")
        self.addCleanup(host.close)
        host.write("Zarvelon_DVBFrontend.ini",
                   frontend_settings(standard, transmitters, signal_wait))
        # Without arguments the plug-in opens the helper's dialog of its
        # standard; what it tuned then streams a moment.
        return host.start("--packets", "100", "-o", "stream.ts")

    def test_dvbt_scan_started_stopped_and_tuned(self):
        # Every empty channel waits for a signal a while: the scan of the
        # whole bandplan (48 channels, three offsets each) takes long enough
        # to be stopped after the two low transmitters.
        host = self.frontend("dvbt", [("First", "dvbt", 474000, 50),
                                      ("Second", "dvbt", 490000, 50)], signal_wait=150)
        dialog = host.dialog("Tune DVB-T/T2, DVB-C, ATSC, QAM, ISDB-T and DVB-S/S2 Frontend")
        self.conforms(dialog)
        at.choose(at.find(dialog, "combo box", "Bandplan"), "UK UHF")
        scan = at.find(dialog, "push button", "Scan")
        at.press(scan)
        at.wait_for("Scan to read Stop", lambda: scan.name == "Stop")
        # Edits wait while it runs.
        self.assertFalse(at.states(at.find(dialog, "push button", "Delete mux"))
                         .contains(at.pyatspi.STATE_ENABLED))
        at.wait_for("the second transmitter locked",
                    lambda: "490.000 - locked" in at.labels(dialog), timeout=30)
        progress = at.find(dialog, "progress bar", "Scan progress")
        self.assertGreater(at.value_of(progress), 0)
        at.screenshot(dialog, os.path.join(SHOTS, "a11y_dvbt_scanning.png"))
        at.press(scan)
        at.wait_for("the scan stopped", lambda: scan.name == "Scan")
        muxes = at.find(dialog, "tree", "Muxes")
        at.wait_for("the muxes found", lambda: len(at.table_rows(muxes)) == 2)
        self.assertEqual([r[:3] for r in at.table_rows(muxes)],
                         [["474.000", "No", "8 MHz"], ["490.000", "No", "8 MHz"]])
        self.assertTrue(at.states(at.find(dialog, "push button", "Delete mux"))
                        .contains(at.pyatspi.STATE_ENABLED))
        # A row chosen through the interface fills the fields as a click does.
        at.press(at.find(dialog, "radio button", "Signal Bandwidth: 6 MHz"))
        at.select_row(muxes, "490.000")
        at.wait_for("the mux's frequency",
                    lambda: at.text_of(at.find(dialog, "text", "Frequency MHz")) == "490.000")
        at.wait_for("its bandwidth",
                    lambda: at.is_checked(at.find(dialog, "radio button", "Signal Bandwidth: 8 MHz")))
        self.conforms(dialog, "dvbt_scanned")
        at.press(at.find(dialog, "push button", "Tune"))
        out = host.finish()
        self.assertEqual(host.proc.returncode, 0, out)
        # The scan's status lines go to the debug output too: it stopped long
        # before the bandplan's end at 850 MHz.
        tried = [float(l.split()[0]) for l in out.splitlines() if re.match(r"\d+\.\d{3}( |$)", l)]
        self.assertIn(490.0, tried, out)
        self.assertLess(max(tried), 800.0, out)
        self.assertRegex(out, r"tuner: +DVB-T 490.000 MHz 8 MHz")
        self.assertRegex(out, r'service: +1 "Second"')
        self.assertEqual(host.read("DVBT.lst"), "474000\t2\t0\t\n490000\t2\t0\t\n")

    def test_atsc_add_channel(self):
        host = self.frontend("atsc", [("Station", "atsc", 521000, 20)])
        host.write("ATSC.lst", "539\tKnown\r\n")
        dialog = host.dialog("Tune DVB-T/T2, DVB-C, ATSC, QAM, ISDB-T and DVB-S/S2 Frontend")
        muxes = at.find(dialog, "tree", "Muxes")
        at.set_text(at.find(dialog, "text", "Channel"), "22")
        at.wait_for("channel 22's frequency",
                    lambda: at.text_of(at.find(dialog, "text", "or frequency MHz")) == "521")
        at.press(at.find(dialog, "push button", "Add mux"))
        add = host.dialog("Add Channel")
        self.conforms(add, "add_channel")
        self.assertIn("Channel 22 Frequency 521 MHz", at.labels(add))
        at.set_text(at.find(add, "text", "Description"), "New station")
        at.press(at.find(add, "push button", "OK"))
        host.gone(add)
        at.wait_for("the new row", lambda: ["22", "521", "New station"] in at.table_rows(muxes))
        at.press(at.find(dialog, "push button", "Tune"))
        out = host.finish()
        self.assertEqual(host.proc.returncode, 0, out)
        self.assertRegex(out, r"tuner: +ATSC 521 MHz")
        self.assertRegex(out, r'service: +1 "Station"')
        # Appended after the list read in; the next reading sorts.
        self.assertEqual(host.read("ATSC.lst"), "539\tKnown\n521\tNew station\n")

class ListSelectionTest(DialogCase):
    def test_a_row_selected_through_the_interface_fills_the_fields(self):
        # The lists not driven above: (dialog, title, its list file and
        # text, the list, the row's first cell, the field and what it reads).
        # The DVB-S lists and TCP's are chosen in the cases above.
        cases = [
            ("atsc", "Tune Zarvelon Test Source", "ATSC.lst", "521\tA\r\n539\tB\r\n", "Muxes",
             "25", [("text", "or frequency MHz", "539"), ("text", "Channel", "25")]),
            ("qam", "Tune Zarvelon Test Source", "QAM.lst", "129\tA\r\n561\tB\r\n", "Muxes",
             "80", [("text", "or frequency MHz", "561")]),
            ("dvbc", "Tune Zarvelon Test Source", "DigitalTV-c.lst",
             "A\t0\t0\t0\t346000\t3\t6900000\t0\t2\t\r\n"
             "B\t0\t0\t0\t354000\t4\t6875000\t0\t2\t\r\n", "Muxes", "354.000",
             [("text", "Frequency MHz", "354.000"), ("text", "Symbol Rate", "6875")]),
            ("udp-multicast", "Multicast RTP/UDP Source", "UDPMulticast.lst",
             "239.1.1.1\t1234\t\tOne\r\n239.1.1.2\t1235\t\tTwo\r\n", "Recently Used",
             "239.1.1.2", [("text", "UDP Address", "239.1.1.2"), ("text", "Port Number", "1235")]),
            # A unicast stream is its port alone.
            ("udp-unicast", "Unicast RTP/UDP Source", "UDPUnicast.lst",
             "1234\tOne\r\n1236\tThree\r\n", "Recently Used", "1236",
             [("text", "Port Number", "1236")]),
        ]
        for word, title, list_file, list_text, list_name, first_cell, fields in cases:
            with self.subTest(dialog=word):
                host = at.Host(BIN)
                self.addCleanup(host.close)
                host.write(list_file, list_text)
                host.start("--dialog", word, "--no-stream", "--", "tune=1")
                dialog = host.dialog(title)
                rows = at.find(dialog, "tree", list_name)
                at.wait_for("the list's rows", lambda: len(at.table_rows(rows)) == 2)
                row = at.select_row(rows, first_cell)
                self.assertEqual(at.selected_rows(rows), [row])
                for field_role, field, want in fields:
                    at.wait_for(f"{field} to read {want}",
                                lambda: at.text_of(at.find(dialog, field_role, field)) == want)
                at.press(at.find(dialog, "push button", "Cancel"))
                host.gone(dialog)


class ImportTest(DialogCase):
    SCAN_TABLE = ("[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 12551500\n"
                  "\tPOLARIZATION = VERTICAL\n\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 5/6\n")
    XML = ('<?xml version="1.0" encoding="UTF-8"?>\n<satellites>\n'
           '  <sat name="28.2E Astra 2" position="282">\n'
           '    <transponder frequency="10773000" symbol_rate="22000000" polarization="0" '
           'fec_inner="4" system="0" modulation="1"/>\n  </sat>\n</satellites>\n')

    def test_an_import_started_writes_the_satellites_folder(self):
        # (dialog, its title, the input beside the host, the path chosen; the
        # picker the browse button opens: its title, its field and button;
        # the export's kind, the satellite file written and a line of it)
        cases = [("import-scan-tables", "Import scan tables", "tables/Astra-19.2E",
                  self.SCAN_TABLE, "tables",
                  ("Select folder containing DVB-S scan files", "Directory:", "Choose"),
                  3, "0192.ini", "1=12551,V,22000,56,"),
                 ("import-xml", "Import satellites.xml", "lists/satellites.xml", self.XML,
                  "lists/satellites.xml", ("Select satellites.xml file", "File name:", "Open"),
                  2, "0282.ini", "1=10773,H,22000,56,")]
        for word, title, name, text, chosen, picker, kind, written, line in cases:
            with self.subTest(dialog=word):
                host = at.Host(BIN)
                self.addCleanup(host.close)
                host.write(name, text)
                host.satellite("0192", "Astra 1", ["10714,H,22000,56,First"])
                host.start("--dialog", word, "--no-stream", "--", "tune=1")
                dialog = host.dialog(title)
                path_field = [c for c in at.controls(dialog) if at.role(c) == "text"][0]
                # Chosen as a user does: the "..." button's picker.
                at.press(at.find(dialog, "push button", "Browse for " + at.spoken_name(path_field)))
                picker_title, picker_field, picker_button = picker
                chooser = host.dialog(picker_title)
                at.set_text(at.find(chooser, "text", picker_field), os.path.join(host.dir, chosen))
                at.press(at.find(chooser, "push button", picker_button))
                host.gone(chooser)
                at.wait_for("the chosen path in the field",
                            lambda: at.text_of(path_field) == os.path.join(host.dir, chosen))
                at.press(at.find(dialog, "push button", "Start"))
                # Satellites are there already: the import asks first.
                box = host.dialog("Zarvelon Source Helper")
                self.assertTrue(any(t.startswith("Warning: This will overwrite all existing data")
                                    for t in at.labels(box)), at.labels(box))
                self.conforms(box, "import_overwrite_box")
                at.press(at.find(box, "push button", "Yes"))
                host.gone(box)
                # What was written is said before the dialog closes.
                done = host.dialog("Zarvelon Source Helper")
                said = "\n".join(at.labels(done))
                self.assertIn("1 files read, 1 records kept, 0 dropped", said)
                self.assertIn("1 satellites written to", said)
                self.conforms(done, f"import_done_box_{kind}")
                at.press(at.find(done, "push button", "OK"))
                host.gone(dialog)
                out = host.finish()
                self.assertIn(f"SourceHelper_ImportSatelliteList({kind}) returned 0", out)
                self.assertEqual(host.proc.returncode, 0, out)
                self.assertIn(line, host.read(os.path.join("Satellites", written)).splitlines())


class ConformanceTest(DialogCase):
    def test_every_dialog_the_user_can_open(self):
        names = openable_dialogs()
        # The help lists what the export table registers, and the imports beside it.
        self.assertEqual([n for n in exported_dialogs() if n not in names], [])
        self.assertIn("import-scan-tables", names)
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

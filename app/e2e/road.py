#!/usr/bin/env python3
"""The main road through the real application, as a user walks it: a new document, the
guided set-up, a shotlist imported from text, RAW files arriving while the window is
open, indexing, the detail views, dropping and restoring a shot, an edit undone and
redone, three reports, save, quit and reopen. Screenshots of the windows go into the
output folder."""

import argparse
import contextlib
import csv
import os
import shutil
import signal
import subprocess
import sys
import time
import traceback

from desktop import Timeout, wait_for
from session import Application, Home, XServer, scratch_folder
from shoot import SHOTS, Shoot
from user import User


class Road:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        os.makedirs(self.out, exist_ok=True)
        self.log_path = os.path.join(self.out, "tessery.log")
        if os.path.exists(self.log_path):
            os.unlink(self.log_path)
        self.root, self.cleanup = scratch_folder(args.keep)
        self.xserver = None
        self.app = None
        self.user = None
        self.home = Home(self.root)
        self.shoot = Shoot(os.path.join(self.root, "shoot"))

    def start_display(self):
        if not self.args.display:
            self.xserver = XServer()
        self.display = self.args.display or self.xserver.display
        self.env = self.home.environment(self.display)

    # --- scaffolding --------------------------------------------------------------

    def launch(self, *arguments):
        self.app = Application(self.args.tessery, self.home, self.display, self.log_path, arguments)
        self.user = User(self.app, self.env)

    @contextlib.contextmanager
    def step(self, what):
        print(f"== {what}", flush=True)
        started = time.monotonic()
        try:
            yield
        except BaseException:
            name = "failed-" + "".join(c if c.isalnum() else "-" for c in what.lower())[:60] + ".png"
            with contextlib.suppress(Exception):
                self.app.probe.grab(name, name="document_window", screen=True)
                shutil.move(os.path.join(self.home.probe, name), os.path.join(self.out, name))
                print(f"   screenshot at failure: {os.path.join(self.out, name)}")
            with contextlib.suppress(Exception):
                print(f"   application state: {self.app.probe.state()}")
            raise
        print(f"   ok ({time.monotonic() - started:.1f} s)", flush=True)

    def screenshot(self, file, name="document_window", screen=False, window=True):
        """Saves what the user sees into the output folder."""
        time.sleep(0.3)  # a frame for the last change to paint
        path = self.app.probe.grab(file, name=name, window=window, screen=screen)
        shutil.move(path, os.path.join(self.out, file))

    def wait_until_idle(self, what):
        """Waits for a long operation's progress sheet to come and go. A quick one may come
        and go between two looks: after three seconds without seeing it, it has."""
        sheet = lambda: self.app.probe.widget("progress_sheet")
        try:
            wait_for(f"{what}'s progress", sheet, timeout=3.0, interval=0.01)
        except Timeout:
            return
        wait_for(f"{what} to end", lambda: not sheet(), timeout=120)

    def holds(self, what, check, seconds=2.0):
        """Fails when `check` is false on any look for `seconds`: a state that must last."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            assert check(), f"{what} no longer holds"
            time.sleep(0.1)

    def finish(self):
        try:
            if self.app:
                self.app.kill()
        finally:
            try:
                if self.xserver:
                    self.xserver.stop()
            finally:
                self.cleanup()

    # --- the road -------------------------------------------------------------------

    def run(self):
        user = None
        shoot = self.shoot

        self.start_display()
        with self.step("a new document opens with the guided set-up"):
            self.launch()
            user = self.user
            window = user.window("document_window")
            assert window["title"].startswith("Untitled"), window["title"]
            user.window("wizard_sheet")
            assert user.widget("wizard_capture_picker")["text"] == "in subfolders by shot."
            assert user.widget("wizard_output_picker")["text"] == "in the same folder structure as the captures."

        with self.step("the guided set-up takes the capture and output folders"):
            for control, folder in (("capture_folder_control", shoot.capture),
                                    ("output_folder_control", shoot.output)):
                popup = next(w for w in self.app.probe.widgets("path_control_popup")
                             if w["rect"] == user.widget(control)["rect"])
                user.desktop.click(popup["rect"])
                user.popup_item("Choose…")
                user.file_dialog(folder)
                wait_for(f"{control} to show {os.path.basename(folder)}",
                         lambda: os.path.basename(folder) in
                         [w["text"] for w in self.app.probe.widgets("path_control_popup")])
            self.screenshot("guided-setup.png", screen=True)
            user.click("shot_importer_close")
            user.gone("wizard_sheet")

        with self.step("the File menu holds the import and export group between Revert and Settings"):
            user.focus("document_window")
            user.click_action("file_menu", "menubar")
            names = ("file_revert", "importShotlistMenu", "guidedImport", "exportMenu", "app_settings",
                     "app_quit")

            def tops():
                found = []
                for name in names:
                    action = self.app.probe.action(name) or {}
                    place = next((p for p in action.get("places", []) if p["kind"] == "menu"), None)
                    if place is None:
                        return None
                    found.append(place["rect"][1])
                return found
            shown = wait_for("the File menu's items", tops)
            assert shown == sorted(set(shown)), dict(zip(names, shown))
            user.key("Escape")
            wait_for("the File menu to close", lambda: tops() is None)

        with self.step("shots are imported from a text file"):
            user.focus("document_window")
            user.menu("file_menu", "importShotlistMenu", "importTextFile")
            user.file_dialog(shoot.shotlist_text)
            rows = user.wait_table("shotlist_overview", "the imported shots",
                                   lambda rs: sorted(r["Shot"] for r in rs) == sorted(SHOTS))
            assert all(r["Raw File Count"] == "0" for r in rows), rows
            user.wait_table("sidebarShotTree", "the imported shots",
                            lambda rs: sorted(r["1"] for r in rs) == sorted(SHOTS))

        with self.step("RAW files copied into the capture folder arrive while the window is open"):
            shoot.capture_raw("Hero", 1, 3000, renamed=True, rating=3)
            shoot.capture_raw("Hero", 2, 5000, renamed=False, rating=1, settings=(5, 1))
            shoot.capture_raw("Detail", 1, 2000, renamed=True, settings=(4, 6))
            shoot.capture_raw("Detail", 2, 2000, renamed=False)
            rows = user.wait_table(
                "shotlist_overview", "Hero and Detail with two files each",
                lambda rs: {r["Shot"]: r["Raw File Count"] for r in rs}
                == {"Hero": "2", "Detail": "2", "Wide": "0", "Flatlay": "0", "Spare": "0"})
            hero = next(r for r in rows if r["Shot"] == "Hero")
            assert hero["Raw File Size"] == "8 KB", hero  # the file written in place counts whole
            user.wait_table("shotlist_overview", "the sidecars' ratings",
                            lambda rs: {r["Shot"]: r["Rated Files"] for r in rs if r["Shot"] in ("Hero", "Detail")}
                            == {"Hero": "2", "Detail": "1"})
            self.screenshot("main-overview.png")

            user.click_row("sidebarShotTree", "1", "Hero")
            # The XMP sidecar's rating alone; the settings file's rating, tag and exposure over the XMP's.
            user.wait_table("shot_files", "Hero's two files with their metadata",
                            lambda rs: {r["Filename"]: (r["Color Tag"], r["Rating"], r["Aperture"],
                                                        r["Shutter Speed"], r["ISO"]) for r in rs}
                            == {"Hero_0001.IIQ": ("None", "3 stars", "", "", ""),
                                "Hero_0002.IIQ": ("Red", "5 stars", "f/5.6", "1/250s", "100")})
            self.screenshot("main-shot-files.png")

        with self.step("the capture and output folders are indexed"):
            shoot.capture_raw("Wide", 1, 1000, renamed=True, rating=2)
            shoot.capture_raw("Unplanned", 1, 1000, renamed=True)
            shoot.processed("Hero", 1)
            shoot.processed("Detail", 1)
            shoot.processed("Detail", 2)
            user.click_row("sidebar_sections", "1", "Shotlist Overview")
            user.click("IndexCapture")
            self.wait_until_idle("the capture index")
            user.click("IndexOutput")
            self.wait_until_idle("the output index")
            # A shot without files shows no output count.
            indexed = {"Hero": ("In-Progress", "2", "1"), "Detail": ("Completed", "2", "2"),
                       "Wide": ("Shot", "1", "0"), "Flatlay": ("Not Shot", "0", ""),
                       "Spare": ("Not Shot", "0", "")}
            per_shot = lambda rs: {r["Shot"]: (r["Status"], r["Raw File Count"], r["Output"]) for r in rs}
            user.wait_table("shotlist_overview", "the statuses, files and outputs per shot",
                            lambda rs: per_shot(rs) == indexed)
            self.screenshot("main-overview.png")
            # Indexing the capture folder again changes nothing on disk, so nothing the user sees.
            user.click("IndexCapture")
            self.wait_until_idle("the second capture index")
            self.holds("the statuses and outputs after a second capture index",
                       lambda: per_shot(user.table("shotlist_overview")) == indexed)

        with self.step("the detail views show the right rows"):
            user.click_row("sidebar_sections", "1", "All Files")
            user.wait_table("all_capture_files", "every RAW file", lambda rs: len(rs) == 6)
            self.screenshot("main-all-files.png")
            user.click_row("sidebar_sections", "1", "Unassigned Files")
            user.wait_table("unassigned_files", "the file no shot claims",
                            lambda rs: [(r["Filename"], r["Parent Folder"]) for r in rs]
                            == [("Unplanned_0001.IIQ", "Unplanned")])
            self.screenshot("main-unassigned.png")
            user.click_row("sidebar_sections", "1", "Missing Output")
            user.wait_table("missing_output_files", "the files without output",
                            lambda rs: sorted(r["Filename"] for r in rs) == ["Hero_0002.IIQ", "Wide_0001.IIQ"])
            self.screenshot("main-missing-output.png")
            user.click_row("sidebar_sections", "1", "Shotlist Overview")
            user.widget("shotlist_overview")

        with self.step("a file table's output cells say what they show, and Ctrl+C copies file names"):
            user.click_row("sidebar_sections", "1", "All Files")
            outputs = lambda rs: {r["Filename"]: r["Output"] for r in rs}
            rows = user.wait_table("all_capture_files", "the output cells' help",
                                   lambda rs: outputs(rs).get("Hero_0001.IIQ", "").endswith("Hero/Hero_0001.jpg exists on disk."))
            assert outputs(rows)["Hero_0002.IIQ"].endswith(".jpg does not exist on disk."), outputs(rows)
            assert outputs(rows)["Unplanned_0001.IIQ"] == "Unplanned_0001 can not be matched.", outputs(rows)
            user.click_row("all_capture_files", "Filename", "Detail_0001.IIQ")
            user.key("shift+Down")
            wait_for("two files selected", lambda: [r["Filename"] for r in user.table("all_capture_files")
                                                    if r["_row"]["selected"]] == ["Detail_0001.IIQ", "Detail_0002.IIQ"])
            user.key("ctrl+c")
            clipboard = lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env,
                                               capture_output=True, text=True, timeout=10).stdout
            wait_for("the file names on the clipboard", lambda: clipboard() == "Detail_0001.IIQ\nDetail_0002.IIQ")
            user.click_row("sidebar_sections", "1", "Shotlist Overview")
            user.widget("shotlist_overview")

        with self.step("a shot is dropped and restored"):
            user.click_row("shotlist_overview", "Shot", "Spare", button=3, cell="Shot")
            user.click_action("toggleDropped")
            user.wait_table("shotlist_overview", "Spare struck out",
                            lambda rs: any(r["Shot"] == "Spare" and r["_row"].get("struck") for r in rs))
            user.click_row("shotlist_overview", "Shot", "Spare", button=3, cell="Shot")
            def shown_toggle():
                action = self.app.probe.action("toggleDropped")
                return action if action and any(p["kind"] == "menu" for p in action["places"]) else None
            action = wait_for("the shot menu", shown_toggle)
            assert action["text"].startswith("Restore"), action
            user.click_action("toggleDropped")
            user.wait_table("shotlist_overview", "Spare restored",
                            lambda rs: any(r["Shot"] == "Spare" and not r["_row"].get("struck") for r in rs))

        with self.step("a name edited in the inspector is undone and redone"):
            user.click_row("sidebarShotTree", "1", "Flatlay")
            wait_for("the inspector to show Flatlay", lambda: (self.app.probe.widget("nameField") or {}).get("text")
                     == "Flatlay")
            user.replace_text("nameField", "Flat Lay")
            user.key("Return")
            names = lambda: sorted(r["1"] for r in user.table("sidebarShotTree"))
            wait_for("the new name in the sidebar", lambda: "Flat Lay" in names())
            user.menu("edit_menu", "undoAction")
            wait_for("the old name back", lambda: "Flatlay" in names())
            user.menu("edit_menu", "redoAction")
            wait_for("the new name again", lambda: "Flat Lay" in names())

        with self.step("three reports are exported and read back"):
            # The capture-file report covers what the window shows: every file here.
            user.click_row("sidebar_sections", "1", "All Files")
            user.widget("all_capture_files")
            user.focus("document_window")
            reports = [("shotlistReport", "shotlist.csv", None, ","),
                       ("captureFileReport", "capture-files.csv", None, ","),
                       ("shotlistReport", "shotlist.tsv", "Tab-Separated Text (*.tsv)", "\t")]
            read = {}
            for action, file, file_type, delimiter in reports:
                user.menu("file_menu", "exportMenu", action)
                user.file_dialog(shoot.report(file), file_type)
                wait_for(f"{file} to be written", lambda: os.path.exists(shoot.report(file)))
                with open(shoot.report(file), newline="", encoding="utf-8-sig") as text:
                    read[file] = list(csv.DictReader(text, delimiter=delimiter))
                print(f"   {file}: {len(read[file])} rows, columns {list(read[file][0].keys())}")
            self.check_reports(read)
            # Each saved report is shown in the file manager: here, the desktop's opener.
            wait_for("the reports folder to be shown",
                     lambda: self.home.opened_paths().count(shoot.reports) == 3)

        with self.step("the document is saved and the application quits"):
            user.focus("document_window")
            user.key("ctrl+s")
            user.file_dialog(shoot.document)
            wait_for("the saved title", lambda: user.window("document_window")["title"].startswith("Shoot"))
            assert os.path.exists(shoot.document)
            user.focus("document_window")
            user.key("ctrl+q")
            code = self.app.wait_exit(30)
            assert code == 0, f"exit code {code}"

        with self.step("the reopened document keeps everything"):
            self.launch(shoot.document)
            user = self.user
            rows = user.wait_table(
                "shotlist_overview", "the saved shots and counts",
                lambda rs: {r["Shot"]: (r["Raw File Count"], r["Output"]) for r in rs}
                == {"Hero": ("2", "1"), "Detail": ("2", "2"), "Wide": ("1", "0"), "Flat Lay": ("0", ""),
                    "Spare": ("0", "")})
            assert not self.app.probe.widget("wizard_sheet"), "the guided set-up is for new documents"
            window = user.window("document_window")
            assert window["title"].startswith("Shoot") and not window["modified"], window

        with self.step("the session settings show the saved folders"):
            self.screenshot("main-overview.png")
            user.focus("document_window")
            user.menu("shotlistMenu", "sessionSettings")
            user.widget("document_settings")
            wait_for("the saved folders",
                     lambda: sorted(w["text"] for w in self.app.probe.widgets("path_control_popup"))
                     == ["Capture", "Output"])
            self.screenshot("settings-sheet.png", screen=True)
            user.click("close_settings_button")
            user.gone("settings_sheet")

        with self.step("the Settings window's panes"):
            user.focus("document_window")
            user.menu("file_menu", "app_settings")
            user.window("settings_window")
            tabs = user.widget("settings_tabs")
            for index, title in enumerate(tabs["tabs"]):
                user.desktop.click(tabs["tabRects"][index])
                wait_for(f"the {title} pane", lambda: user.widget("settings_tabs")["currentIndex"] == index)
                self.screenshot(f"settings-{title.lower()}.png", name="settings_window")

        with self.step("the information window shows the shotlist's counts"):
            user.focus("document_window")
            user.menu("window_menu", "window_shotlist_information")
            user.window("information_window")
            # The same counts as the inspector's shotlist summary.
            expected = ["Count", "5", "Unshot", "2", "Total Shot", "3", "Shot", "1", "In-Progress", "1",
                        "Completed", "1"]
            try:
                wait_for("the information window's counts", lambda: user.texts("information_window") == expected)
            finally:
                self.screenshot("information-window.png", name="information_window")

        with self.step("the application asks to save what closing the settings changed, and quits"):
            # Closing the session settings tidies the patterns and reassigns the files: a change.
            assert user.window("document_window")["modified"]
            user.focus("document_window")
            user.key("ctrl+q")
            user.window("question")
            assert any("Do you want to save the changes" in text for text in user.texts("question")), \
                user.texts("question")
            user.answer("question", "Save")
            assert self.app.wait_exit(30) == 0

        with self.step("the main window at twice the scale"):
            self.at_double_scale()

    def at_double_scale(self):
        """The reopened document at twice the scale, on a screen of twice the size, for a look
        at how crisp it draws."""
        xserver = XServer(3200, 2000)
        try:
            app = Application(self.args.tessery, self.home, xserver.display, self.log_path,
                              [self.shoot.document], {"QT_SCALE_FACTOR": "2"})
            try:
                wait_for("the overview at 2x", lambda: len((app.probe.rows("shotlist_overview") or {}).get("rows", []))
                         == 5)
                time.sleep(0.5)
                shutil.move(app.probe.grab("main-overview-2x.png", name="document_window", window=True),
                            os.path.join(self.out, "main-overview-2x.png"))
            finally:
                app.kill()
        finally:
            xserver.stop()

    def check_reports(self, read):
        def by(rows, column):
            return {row[column]: row for row in rows}

        for file in ("shotlist.csv", "shotlist.tsv"):
            shots = by(read[file], "Shot Name")
            assert set(shots) == {"Hero", "Detail", "Wide", "Flat Lay", "Spare", "Total"}, (file, shots.keys())
            assert {k: shots["Hero"][k] for k in ("Raw File Count", "RAW File Size", "Rated Files", "Tagged Files",
                                                   "Output")} == {"Raw File Count": "2", "RAW File Size": "8 KB",
                                                                  "Rated Files": "2", "Tagged Files": "1",
                                                                  "Output": "1"}, (file, shots["Hero"])
            assert shots["Total"]["Raw File Count"] == "5", (file, shots["Total"])
        files = by(read["capture-files.csv"], "Filename")
        # The settings file's rating wins over the XMP sidecar's; XMP alone still counts.
        expected = {"Hero_0001": ("None", "3", "Yes"), "Hero_0002": ("Red", "5", "No"),
                    "Detail_0001": ("Pink", "4", "Yes"), "Detail_0002": ("None", "0", "Yes"),
                    "Wide_0001": ("None", "2", "No")}
        for name, (tag, rating, output) in expected.items():
            assert name in files, (name, sorted(files))
            row = files[name]
            assert (row["Color Tag"], row["Rating"], row["Output"]) == (tag, rating, output), row


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tessery", required=True, help="the application's executable")
    parser.add_argument("--out", required=True, help="where screenshots and the log go")
    parser.add_argument("--display", help="an X display to use instead of a private Xvfb")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("--linger", type=int, default=0,
                        help="seconds to leave the application running after a failure, to look at it")
    parser.add_argument("--deadline", type=int, default=480,
                        help="seconds the whole road may take, so the road cleans up before the test runner's "
                             "timeout kills it")
    args = parser.parse_args()

    def give_up(signum, frame):
        raise Timeout(f"the road ran out of time (signal {signum})")
    signal.signal(signal.SIGTERM, give_up)
    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(args.deadline)
    road = None
    try:
        road = Road(args)
        road.run()
    except BaseException:
        traceback.print_exc()
        if road:
            print(f"application log: {road.log_path}")
            if args.linger:
                signal.alarm(0)
                print(f"lingering {args.linger} s; probe socket in {road.home.probe}", flush=True)
                time.sleep(args.linger)
            with contextlib.suppress(Exception):
                with open(road.log_path) as log:
                    print("".join(log.readlines()[-40:]))
        return 1
    finally:
        signal.alarm(0)
        if road:
            road.finish()
    print("the road is walked")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""What a person does with the windows: find things by what the probe reports, then use
the mouse and keyboard on them."""

import time

from desktop import Desktop, Timeout, centre, wait_for


class User:
    def __init__(self, app, env):
        self.app = app
        self.probe = app.probe
        self.desktop = Desktop(env)
        self._started = time.monotonic()

    def trace(self, what):
        print(f"   {time.monotonic() - self._started:7.2f}  {what}", flush=True)

    # --- seeing -----------------------------------------------------------------

    def widget(self, name, timeout=20.0):
        return wait_for(f"widget {name!r} to show", lambda: self.probe.widget(name), timeout)

    def gone(self, name, timeout=20.0):
        wait_for(f"widget {name!r} to go", lambda: not self.probe.widget(name), timeout)

    def window(self, name, timeout=20.0):
        def shown():
            return next((w for w in self.probe.windows() if w["name"] == name), None)
        return wait_for(f"window {name!r}", shown, timeout)

    def table(self, name):
        """The rows of an item view as dicts keyed by column title."""
        rows = self.probe.rows(name)
        if rows is None:
            return None
        titles = rows["columns"]
        return [dict(zip(titles, row["cells"]), _row=row, _columns=titles) for row in rows["rows"]]

    def wait_table(self, name, what, predicate, timeout=20.0):
        def check():
            rows = self.table(name)
            return rows if rows is not None and predicate(rows) else None
        try:
            return wait_for(f"{name}: {what}", check, timeout)
        except Timeout as failure:
            raise Timeout(f"{failure}\n  {name} shows: {self.cells(name)}") from None

    def cells(self, name):
        rows = self.table(name)
        return None if rows is None else [{k: v for k, v in r.items() if not k.startswith("_")} for r in rows]

    def texts(self, name):
        return self.probe.texts(name) or []

    # --- doing ------------------------------------------------------------------

    def focus(self, window_name):
        self.trace(f"focus {window_name}")
        window = self.window(window_name)
        self.desktop.focus_window(window["windowId"])
        wait_for(f"{window_name} to be active",
                 lambda: (self.probe.state()["active"] or {}).get("name") == window_name)

    def click(self, name, button=1, repeat=1):
        self.trace(f"click {name}")
        widget = wait_for(f"{name!r} to show, enabled",
                          lambda: (lambda w: w if w and w["enabled"] else None)(self.probe.widget(name)))
        self.desktop.click(widget["rect"], button=button, repeat=repeat)

    def click_row(self, view, column, text, button=1, repeat=1, cell=None):
        """Clicks the row whose `column` shows `text`, on the cell of column `cell`
        (the first shown column by default)."""
        rows = self.wait_table(view, f"a row with {column} {text!r}",
                               lambda rs: any(r.get(column) == text for r in rs))
        found = next(r for r in rows if r.get(column) == text)
        row = found["_row"]
        titles = found["_columns"]
        rect = row["cellRects"][titles.index(cell)] if cell else row.get("rect")
        if rect is None:
            raise AssertionError(f"{view}: the row {text!r} is out of view")
        self.desktop.click(rect, button=button, repeat=repeat)

    def answer(self, window, button_text):
        """Clicks the button of that text in the window (Qt's message boxes name none)."""
        self.trace(f"answer {window}: {button_text}")
        def button():
            return next((b for b in self.probe.buttons(window) if b["text"] == button_text and b["enabled"]),
                        None)
        self.desktop.click(wait_for(f"the {button_text!r} button of {window}", button)["rect"])

    def key(self, *keys):
        self.trace(f"keys {' '.join(keys)}")
        self.desktop.key(*keys)

    def type(self, text):
        self.desktop.type(text)

    def replace_text(self, name, text):
        """Clicks into a text field, selects what it holds and types over it."""
        self.click(name)
        wait_for(f"{name!r} to take the focus", lambda: (self.probe.widget(name) or {}).get("focus"))
        self.key("ctrl+a")
        self.type(text)

    def popup_item(self, text):
        """Clicks the entry of the open pop-up list (a combo box's) that shows `text`."""
        def entry():
            if not self.probe.state()["popup"]:
                return None
            rows = self.probe.rows() or {"rows": []}
            return next((r for r in rows["rows"] if r["cells"] and r["cells"][0] == text and r.get("rect")),
                        None)
        self.desktop.click(wait_for(f"pop-up entry {text!r}", entry)["rect"])

    def choose_in_combo(self, name, text):
        self.click(name)
        self.popup_item(text)
        wait_for(f"{name!r} to show {text!r}", lambda: (self.probe.widget(name) or {}).get("text") == text)

    def menu(self, *names):
        """Opens the menu bar's menu and the submenus named, and clicks the last item."""
        first, *rest = names
        self.click_action(first, "menubar")
        for name in rest:
            self.click_action(name, "menu")

    def click_action(self, name, where="menu"):
        """Clicks an action where it shows now: an open menu, the menu bar or a toolbar."""
        self.trace(f"menu item {name}")
        def place():
            action = self.probe.action(name)
            if not action or not action["enabled"]:
                return None
            return next((p for p in action["places"] if p["kind"] == where), None)
        target = wait_for(f"menu item {name!r} in a {where}", place)
        x, y = centre(target["rect"])
        self.desktop.move(x, y)
        time.sleep(0.15)  # let a submenu's opening delay pass before the click
        self.desktop.click_at(x, y)

    def file_dialog(self, path, file_type=None):
        """Answers the open, save or folder dialog that is showing: picks the file type,
        types the path and accepts with Return."""
        self.trace(f"file dialog: {path}")
        edit = self.widget("fileNameEdit")
        if file_type:
            self.choose_in_combo("fileTypeCombo", file_type)
            edit = self.widget("fileNameEdit")
        self.desktop.click(edit["rect"])
        wait_for("the file name field to take the focus",
                 lambda: (self.probe.widget("fileNameEdit") or {}).get("focus"))
        self.key("ctrl+a")
        self.type(path)
        wait_for("the typed path in the file name field",
                 lambda: (self.probe.widget("fileNameEdit") or {}).get("text") == path)
        self.key("Return")
        self.gone("fileNameEdit")

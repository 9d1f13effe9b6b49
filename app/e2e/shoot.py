"""A small shoot on disk: a shotlist, RAW files with their sidecars, processed output."""

import os
import shutil

SHOTS = ["Hero", "Detail", "Wide", "Flatlay", "Spare"]


def xmp_sidecar(rating):
    return ("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
            "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
            "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
            f"<xmp:Rating>{rating}</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>\n")


def settings_file(rating, color_tag):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<IMG K="IMG">\n'
            '<E K="Exp_Aperture" V="5.6"/>\n<E K="Exp_ShutterSpeed" V="0.004"/>\n<E K="ISO" V="100"/>\n'
            '<VAR K="Variant">\n<AL K="Adjustments">\n'
            f'<E K="Basic_Rating" V="{rating}"/>\n<E K="Color_Tag_Index" V="{color_tag}"/>\n'
            '</AL>\n</VAR>\n</IMG>\n')


def raw_bytes(size):
    # Stands in for image data: the application reads only names, sizes and sidecars.
    return bytes((i * 7) % 251 for i in range(size))


class Shoot:
    def __init__(self, root):
        self.root = root
        self.capture = os.path.join(root, "Capture")
        self.output = os.path.join(root, "Output")
        self.shotlist_text = os.path.join(root, "shots.txt")
        self.document = os.path.join(root, "Shoot.shotlist")
        self.reports = os.path.join(root, "Reports")
        for folder in (self.capture, self.output, self.reports):
            os.makedirs(folder, exist_ok=True)
        with open(self.shotlist_text, "w") as out:
            out.write("\n".join(SHOTS) + "\n")

    def _write(self, relative, data, renamed):
        """Writes a file as a capture application does: whole under a temporary name and
        renamed, or in place."""
        path = os.path.join(self.capture, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        mode = "wb" if isinstance(data, bytes) else "w"
        if renamed:
            temporary = os.path.join(os.path.dirname(path), "." + os.path.basename(path) + ".tmp")
            with open(temporary, mode) as out:
                out.write(data)
            os.rename(temporary, path)
        else:
            with open(path, mode) as out:
                out.write(data)

    def capture_raw(self, shot, number, size, renamed, rating=None, settings=None):
        """A RAW file with its XMP sidecar (rating) and, when given, its settings file
        (rating, colour tag index); the sidecars land before the RAW file, as they do
        from a capture application."""
        stem = f"{shot}_{number:04d}"
        if rating is not None:
            self._write(f"{shot}/{stem}.xmp", xmp_sidecar(rating), renamed)
        if settings is not None:
            self._write(f"{shot}/CaptureOne/Settings153/{stem}.IIQ.cos", settings_file(*settings), renamed)
        self._write(f"{shot}/{stem}.IIQ", raw_bytes(size), renamed)
        return f"{shot}/{stem}.IIQ"

    def processed(self, shot, number):
        path = os.path.join(self.output, shot, f"{shot}_{number:04d}.jpg")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(b"\xff\xd8\xff\xe0jpeg")
        return path

    def report(self, name):
        return os.path.join(self.reports, name)

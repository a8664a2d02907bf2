#!/usr/bin/env python3
"""Makes "Items Data Import.xls", the sample workbook the two import panes name.

Run from this folder: python3 make-sample.py (needs soffice on the PATH).
Its first sheet (active) is the library-card import's layout, its second the
books import's, each with the header row and one sample row.
"""
import os, subprocess, tempfile
from xml.sax.saxutils import escape

CARD_HEADERS = ["Card No.", "Name", "Roll No.", "Group", "Father Name", "Address", "City", "Distt",
                "Contact No. 1", "Contact no. 2", "Remarks", "Valid Upto", "CardID"]
CARD_ROW = [("f", "1"), ("s", "Asha Rao"), ("s", "17"), ("s", "Class 5-A"), ("s", "Mohan Rao"), ("s", "12 Hill Road"),
            ("s", "Pune"), ("s", "Pune"), ("s", "9876543210"), None, ("s", "Sample row: replace it"),
            ("s", "31-03-2027"), None]
BOOK_HEADERS = ["Accession No.", "Title", "Author", "Subject", "Publisher", "Edition", "Year", "Pages", "Vol",
                "Source", "Bill No.", "Cost", "Class", "Book No.", "Withdrawl No", "Remarks", "Location", "Topic",
                "ISBN", "Barcode", "Date", "Category", "Stream", "Publication At", "Call No", "Book ID"]
BOOK_ROW = [("s", "A-1"), ("s", "The Story of Maps"), ("s", "R. Mehta"), ("s", "Geography"), ("s", "Hill Books"),
            ("s", "2nd"), ("s", "2021"), ("s", "240"), ("s", "1"), ("s", "Purchase"), ("s", "B-17"), ("f", "350"),
            ("s", "910"), ("s", "MEH"), None, ("s", "Sample row: replace it"), ("s", "Shelf 4"), ("s", "Atlases"),
            ("s", "978-81-0000-000-0"), ("s", "A-1"), ("s", "05-03-2026"), ("s", "Reference"), ("s", "Science"),
            ("s", "Delhi"), ("s", "910 MEH"), None]


def cell(c):
    if c is None:
        return "<table:table-cell/>"
    kind, v = c
    if kind == "s":
        return f'<table:table-cell office:value-type="string"><text:p>{escape(v)}</text:p></table:table-cell>'
    return f'<table:table-cell office:value-type="float" office:value="{v}"><text:p>{v}</text:p></table:table-cell>'


def table(name, headers, row):
    rows = [[("s", h) for h in headers], row]
    body = "".join("<table:table-row>" + "".join(cell(c) for c in r) + "</table:table-row>" for r in rows)
    return f'<table:table table:name="{name}">{body}</table:table>'


DOCUMENT = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>{table("Library Cards", CARD_HEADERS, CARD_ROW)}{table("Books", BOOK_HEADERS, BOOK_ROW)}</office:spreadsheet></office:body></office:document>'''

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "Items Data Import.fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(DOCUMENT)
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + work + "/profile",
                        "--convert-to", "xls:MS Excel 97", "--outdir", here, source], check=True)

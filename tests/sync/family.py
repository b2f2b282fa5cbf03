#!/usr/bin/env python3
"""A family's files as the sync tests read and change them, as the contact manager would.

  family.py contacts DAT                 one line per contact: COMPANY|CONTACT|PHONE|NOTES
                                         (the notes' rows joined by "/"), in file order
  family.py set DAT COMPANY FIELD TEXT   sets one field of the contact of that company
  family.py delete DAT COMPANY           deletes that contact
  family.py events EVN                   one line per event: DATE|COMPANY|COMMENT
  family.py add-event EVN MM/DD/YY COMPANY COMMENT   appends an event

Fields are blank-padded with a NUL in their last byte, as the records are stored.
"""
import datetime
import sys

CONTACT = [("company", 50), ("street", 50), ("city", 22), ("state", 3), ("zip", 11),
           ("phone", 15), ("contact", 50), ("direct", 15), ("fax", 15), ("initial", 13),
           ("written", 13), ("next", 13), ("last", 13), ("notes", 148)]
EVENT = [("date", 13), ("company", 50), ("comment", 59)]


def records(path, layout):
    size = sum(width for _, width in layout)
    try:
        data = open(path, "rb").read()
    except FileNotFoundError:
        return []
    return [bytearray(data[i:i + size]) for i in range(0, len(data) - size + 1, size)]


def field(rec, layout, name):
    at = 0
    for each, width in layout:
        if each == name:
            return at, width
        at += width
    raise SystemExit("no field " + name)


def text(rec, layout, name):
    at, width = field(rec, layout, name)
    return rec[at:at + width - 1].decode("cp437").rstrip(" ")


def put(rec, layout, name, value):
    at, width = field(rec, layout, name)
    data = value.encode("cp437")[:width - 1].ljust(width - 1, b" ")
    rec[at:at + width] = data + b"\0"


def notes(rec):
    at, _ = field(rec, CONTACT, "notes")
    rows = [rec[at + i:at + i + 49].decode("cp437").rstrip(" \0") for i in range(0, 147, 49)]
    return "/".join(row for row in rows if row)


def write(path, recs):
    with open(path, "wb") as out:
        out.write(b"".join(recs))


def find(recs, company):
    for i, rec in enumerate(recs):
        if text(rec, CONTACT, "company") == company:
            return i
    raise SystemExit("no contact " + company)


def main(args):
    command, path = args[0], args[1]
    if command == "contacts":
        for rec in records(path, CONTACT):
            print("|".join([text(rec, CONTACT, "company"), text(rec, CONTACT, "contact"),
                            text(rec, CONTACT, "phone"), notes(rec)]))
    elif command == "set":
        recs = records(path, CONTACT)
        rec = recs[find(recs, args[2])]
        if args[3] == "notes":
            at, width = field(rec, CONTACT, "notes")
            rows = (args[4].split("/") + ["", "", ""])[:3]
            rec[at:at + width] = b"".join(r.encode("cp437")[:49].ljust(49, b" ") for r in rows) + b"\0"
        else:
            put(rec, CONTACT, args[3], args[4])
        write(path, recs)
    elif command == "delete":
        recs = records(path, CONTACT)
        del recs[find(recs, args[2])]
        write(path, recs)
    elif command == "events":
        for rec in records(path, EVENT):
            print("|".join(text(rec, EVENT, name) for name, _ in EVENT))
    elif command == "add-event":
        rec = bytearray(b" " * 122)
        month, day, year = (int(part) for part in args[2].split("/"))
        weekday = datetime.date(year + (1900 if year >= 94 else 2000), month, day).strftime("%a")
        put(rec, EVENT, "date", args[2] + " " + weekday)
        put(rec, EVENT, "company", args[3])
        put(rec, EVENT, "comment", args[4])
        write(path, records(path, EVENT) + [rec])
    else:
        raise SystemExit("unknown command " + command)


main(sys.argv[1:])

"""Writes and reads dBASE III tables with Debian's python3-dbf, an
implementation independent of ours, for the tests.

  independent_dbf.py write FILE   stdin: {"fields": "NAME C(20); N N(6,2); ...",
                                          "records": [[value, ...], ...],
                                          "deleted": [record index, ...]}
                                  D values are "YYYYMMDD" or null.
  independent_dbf.py read FILE    stdout: one JSON line per record,
                                  [deleted, value, ...] with C values as
                                  stored (blank-padded), N values as numbers
                                  or null, D values as "YYYYMMDD" or null.
  independent_dbf.py dump FILE    stdout: "fields" and, per field, "NAME TYPE
                                  LENGTH DECIMALS"; then one line per record in
                                  file order: "*" for a deleted record, else a
                                  blank, then the values joined by "|":
                                  character fields without their trailing
                                  blanks, numbers as read (empty when blank),
                                  dates empty when blank. Text is read
                                  as UTF-8. A complaint of the
                                  reader ends the script with status 1 and its
                                  message on standard output.
  independent_dbf.py dumps        stdin: one FILE a line. stdout: for each,
                                  "table FILE", then its dump, or "complaint"
                                  and the reader's message.
"""
import datetime
import json
import sys
import warnings

warnings.simplefilter("ignore")
import dbf  # noqa: E402


def open_table(path):
    # Text is read as UTF-8, which is what the shop's pages send (ASCII
    # reads the same either way).
    table = dbf.Table(path, codepage="utf8")
    allow_short_dates(table)
    table.open(dbf.READ_ONLY)
    return table


def allow_short_dates(table):
    # The shop defines a date column of 6 bytes (dBASE dates have 8) and never
    # fills it. The reader would build 8-byte blanks for it and parse it as
    # yyyymmdd: give it blanks of the column's length, and read a blank column
    # as no date. A filled one still goes to the reader's own parser.
    kind = table._meta.fieldtypes[dbf.DATE]
    parse = kind["Retrieve"]
    kind["Blank"] = lambda length: b" " * length
    kind["Retrieve"] = lambda data, *rest: None if not bytes(data).strip() else parse(data, *rest)
    table._initialize_fields()


def write(path):
    layout = json.load(sys.stdin)
    table = dbf.Table(path, layout["fields"], dbf_type="db3")
    table.open(mode=dbf.READ_WRITE)
    kinds = [table.field_info(name)[0] for name in table.field_names]
    for values in layout["records"]:
        row = []
        for kind, value in zip(kinds, values):
            if kind == ord("D") and value is not None:
                value = dbf.Date(int(value[:4]), int(value[4:6]), int(value[6:]))
            row.append(value)
        table.append(tuple(row))
    for index in layout.get("deleted", []):
        dbf.delete(table[index])
    table.close()


def read(path):
    table = open_table(path)
    for record in table:
        row = [dbf.is_deleted(record)]
        for value in record:
            if isinstance(value, datetime.date):
                value = value.strftime("%Y%m%d")
            row.append(value)
        print(json.dumps(row))
    table.close()


def shown(value):
    if value is None:
        return ""
    if isinstance(value, str):
        return value.rstrip(" ")
    return str(value)


def dump_lines(path):
    table = open_table(path)
    described = []
    for name in table.field_names:
        info = table.field_info(name)
        described.append("%s %s %d %d" % (name.upper(), chr(info.field_type), info.length, info.decimal))
    lines = ["fields " + ", ".join(described)]
    for record in table:
        flag = "*" if dbf.is_deleted(record) else " "
        lines.append(flag + "|".join(shown(record[name]) for name in table.field_names))
    table.close()
    return lines


def complaint(error):
    return "%s: %s" % (type(error).__name__, error)


def dump(path):
    try:
        print("\n".join(dump_lines(path)))
    except Exception as error:  # the reader's complaint is the test's finding
        print(complaint(error))
        sys.exit(1)


def dump_many(_):
    for path in sys.stdin.read().splitlines():
        print("table " + path)
        try:
            print("\n".join(dump_lines(path)))
        except Exception as error:
            print("complaint " + complaint(error))


{"write": write, "read": read, "dump": dump, "dumps": dump_many}[sys.argv[1]](sys.argv[2] if len(sys.argv) > 2 else "")

"""Prints a dBASE III table as Debian's python3-dbf reads it.

Usage: python_dbf_dump.py TABLE.dbf

First line: "fields" and, per field, "NAME TYPE LENGTH DECIMALS".
Then one line per record in file order: "*" for a deleted record, else a
blank, then the field values joined by "|": character fields without their
trailing blanks, numbers as read (empty when blank), dates empty when blank.
Any complaint of the reader ends the script with status 1 and its message.
"""
import sys
import warnings

warnings.simplefilter("ignore")
import dbf  # noqa: E402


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


def shown(value):
    if value is None:
        return ""
    if isinstance(value, str):
        return value.rstrip(" ")
    return str(value)


def main(path):
    table = dbf.Table(path)
    allow_short_dates(table)
    table.open(dbf.READ_ONLY)
    described = []
    for name in table.field_names:
        info = table.field_info(name)
        described.append("%s %s %d %d" % (name.upper(), chr(info.field_type), info.length, info.decimal))
    print("fields " + ", ".join(described))
    for record in table:
        flag = "*" if dbf.is_deleted(record) else " "
        print(flag + "|".join(shown(record[name]) for name in table.field_names))
    table.close()


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Exception as error:  # the reader's complaint is the test's finding
        print("%s: %s" % (type(error).__name__, error))
        sys.exit(1)

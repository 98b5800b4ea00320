"""Writes and reads dBASE III tables with python3-dbf, an implementation
independent of ours, for the program tests.

  independent_dbf.py write FILE   stdin: {"fields": "NAME C(20); N N(6,2); ...",
                                          "records": [[value, ...], ...],
                                          "deleted": [record index, ...]}
                                  D values are "YYYYMMDD" or null.
  independent_dbf.py read FILE    stdout: one JSON line per record,
                                  [deleted, value, ...] with C values as
                                  stored (blank-padded), N values as numbers
                                  or null, D values as "YYYYMMDD" or null.
"""
import datetime
import json
import sys

import dbf


def write(path):
    spec = json.load(sys.stdin)
    table = dbf.Table(path, spec["fields"], dbf_type="db3")
    table.open(mode=dbf.READ_WRITE)
    kinds = [table.field_info(name)[0] for name in table.field_names]
    for values in spec["records"]:
        row = []
        for kind, value in zip(kinds, values):
            if kind == ord("D") and value is not None:
                value = dbf.Date(int(value[:4]), int(value[4:6]), int(value[6:]))
            row.append(value)
        table.append(tuple(row))
    for index in spec.get("deleted", []):
        dbf.delete(table[index])
    table.close()


def read(path):
    table = dbf.Table(path)
    table.open()
    for record in table:
        row = [dbf.is_deleted(record)]
        for value in record:
            if isinstance(value, datetime.date):
                value = value.strftime("%Y%m%d")
            row.append(value)
        print(json.dumps(row))
    table.close()


{"write": write, "read": read}[sys.argv[1]](sys.argv[2])

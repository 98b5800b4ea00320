"""Writes a shop database of N customers and N orders for the benchmarks.

Usage: make_shop_database.py DIRECTORY N [--pairs P] [--items K] [--catalogue C]

Customer i is "user<i>" with password "pw<i>" and two pairs (email, name);
order i belongs to customer i and has two item lines. --pairs gives customer 0
P pairs ("pair<j>=value <j>") instead, --items gives order 0 K item lines
("<j> x Tea"): more than a request may bring, so only a writer of the tables
makes them. --catalogue writes the merchant's "items.dbf" too, C items of
catalogue "bench" in 100 categories (item i in category i % 100), laid out as
the shipped catalogue (demo/items.csv). The tables are
written directly in the dBASE III layout that shop uses, so that large
databases take seconds to make instead of N runs of the program.
"""
import argparse
import os
import struct

USER = [("ID", "N", 6, 0), ("USERID", "C", 20, 0), ("PASSWORD", "C", 20, 0), ("EMAIL", "C", 60, 0),
        ("NAME", "C", 60, 0)]
PAIRS = [("ID", "N", 6, 0), ("NAME", "C", 20, 0), ("VALUE", "C", 255, 0)]
ORDERS = [("ID", "N", 6, 0), ("UID", "N", 6, 0), ("UNAME", "C", 20, 0), ("INFO", "C", 200, 0),
          ("SUM", "N", 6, 2), ("DATE", "D", 6, 0)]
INFO = [("ADMPWD", "C", 32, 0)]


def shipped_items_layout():
    """The layout of the catalogue the shops ship: the first line of
    demo/items.csv (NAME:TYPE:LENGTH[:DECIMALS], comma-separated), as the
    tests lay their items tables out too."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "items.csv"),
              encoding="utf-8") as csv:
        header = csv.readline().strip()
    layout = []
    for column in header.split(","):
        name, kind, length, *decimals = column.split(":")
        layout.append((name, kind, int(length), int(decimals[0]) if decimals else 0))
    return layout


ITEMS = shipped_items_layout()
KINDS = ["tea", "coffee", "cocoa", "cup", "pot", "gift", "biscuit"]


def cell(field, value):
    _, kind, length, _ = field
    text = "" if value is None else str(value)
    return (text.rjust(length) if kind == "N" else text.ljust(length))[:length].encode("latin-1")


def write_table(path, fields, rows):
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 34 + 32 * len(fields)
    with open(path, "wb") as out:
        rows = list(rows)
        out.write(struct.pack("<B3BIHH20x", 3, 126, 12, 12, len(rows), header_length, record_length))
        for name, kind, length, decimals in fields:
            out.write(struct.pack("<11sc4sH14x", name.encode(), kind.encode(), b"\x30\x56\x08\x00",
                                  length + 256 * decimals))
        out.write(b"\x0d\x00")
        for row in rows:
            out.write(b" " + b"".join(cell(f, v) for f, v in zip(fields, row)))


def customer_pairs(i, pairs):
    if i == 0 and pairs is not None:
        return [(0, "pair%d" % j, "value %d" % j) for j in range(pairs)]
    return [(i, "email", "user%d@example.org" % i), (i, "name", "Customer %d" % i)]


def order_items(i, items):
    if i == 0 and items is not None:
        return [(0, "item%d" % j, "%d x Tea" % j) for j in range(items)]
    return [(i, "item0", "2 x Tea"), (i, "item1", "1 x Cup")]


def catalogue_item(i):
    kind = KINDS[i % 7]
    return (["bench", "Category %d" % (i % 100), "ID%d" % i, "Item %d %s%s" % (i, kind, " rare" if i % 97 == 0 else ""),
             1 + i % 5] + ["%d.95" % (p + i % 50) for p in range(1, 6)] +
            ["A fine %s for every day, item number %d" % (kind, i), "<p>Description of item %d</p>" % i,
             "img/item%d.jpg" % i, None, None, "7.00" if i % 3 == 0 else "0"])


def main(directory, n, pairs, items, catalogue):
    os.makedirs(directory, exist_ok=True)
    join = lambda name: os.path.join(directory, name)
    write_table(join("user.dbf"), USER,
                [(i, "user%d" % i, "pw%d" % i, "user%d@example.org" % i, "Customer %d" % i) for i in range(n)])
    write_table(join("uval.dbf"), PAIRS, [row for i in range(n) for row in customer_pairs(i, pairs)])
    write_table(join("ord.dbf"), ORDERS,
                [(i, i, "user%d" % i, "no=%d|Order %d" % (i, i), None, None) for i in range(n)])
    write_table(join("oval.dbf"), PAIRS, [row for i in range(n) for row in order_items(i, items)])
    write_table(join("info.dbf"), INFO, [("",)])
    open(join("lockfile"), "w").close()
    if catalogue is not None:
        write_table(join("items.dbf"), ITEMS, (catalogue_item(i) for i in range(catalogue)))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("n", type=int)
    parser.add_argument("--pairs", type=int)
    parser.add_argument("--items", type=int)
    parser.add_argument("--catalogue", type=int)
    args = parser.parse_args()
    main(args.directory, args.n, args.pairs, args.items, args.catalogue)

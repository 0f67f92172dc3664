#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""An archive's photos on a Dask cluster: a catalogue of every photo's IPTC
fields, and a CSV of edits applied to them.

    archive.py catalogue TREE OUT.csv|OUT.jsonl [--workers N | --scheduler ADDRESS]
    archive.py apply EDITS.csv [--root DIR] [--create] [--dry-run] [--workers N | --scheduler ADDRESS]

The catalogue holds what ``norvane-iptc show -r --csv`` (or ``--jsonl``)
prints for the tree: the photos are found as ``-r`` finds them (.jpg, .jpeg
and .jpe in any case, in name order, links to directories not followed),
and the rows come in that order. The edits are what ``norvane-iptc set
--csv`` takes: a ``file`` column naming each photo (relative to --root),
a column per field to set, lists joined by "; ". Rows of one photo are
merged, in their order, so that each photo is written once.

The photos are handed out in chunks, each one task that reads or writes its
photos with norvane.read_many or norvane.write_many; no task is retried, so
each photo is read or written exactly once. A photo that fails is listed on
standard error (and with --failures in a CSV file) and the others go on;
the exit status is 1 when any failed.

Without --scheduler the work runs on a LocalCluster of --workers processes
on this machine; with it, on the cluster whose scheduler has that address
(each worker needs python3-norvane and the tree under the same path).
"""

import argparse
import csv
import io
import json
import os
import sys

import norvane

LIST_SEPARATOR = "; "
JPEG_ENDINGS = (".jpg", ".jpeg", ".jpe")
REPORT_KEYS = ("file", "ok", "iptc", "error", "xmp")


def photos_of(tree):
    """The JPEG files under tree, as norvane-iptc -r walks it."""
    if not os.path.isdir(tree):
        return [tree]
    found = []
    with os.scandir(tree) as it:
        entries = sorted(it, key=lambda e: os.fsencode(e.name))
    for entry in entries:
        if entry.is_dir(follow_symlinks=False):
            found.extend(photos_of(entry.path))
        elif entry.name.lower().endswith(JPEG_ENDINGS) and entry.is_file():
            found.append(entry.path)
    return found


def chunks(items, size):
    return [items[i : i + size] for i in range(0, len(items), size)]


# The tasks: module-level functions, so that workers can unpickle them.
def read_chunk(paths):
    """Each photo's row, or its failure as (path, status name, message)."""
    out = []
    for r in norvane.read_many(paths):
        out.append((r.path, r.status.name, r.message) if isinstance(r, norvane.Error) else r)
    return out


def write_chunk(jobs, create, dry_run):
    out = []
    for r in norvane.write_many(jobs, create=create, dry_run=dry_run):
        out.append((r.path, r.status.name, r.message) if isinstance(r, norvane.Error) else r)
    return out


def csv_cell(text):
    """Quoted as norvane-iptc show --csv quotes a cell."""
    if any(c in text for c in ',";\r\n') or (text and (text[0] == " " or text[-1] == " ")):
        return '"' + text.replace('"', '""') + '"'
    return text


class CsvCatalogue:
    def __init__(self, out):
        self.out = out
        self.keys = [k for k, _ in norvane.field_keys()]
        out.write(",".join(["file", "ok", "iptc", *self.keys, "error"]) + "\r\n")

    def row(self, row):
        if isinstance(row, tuple):
            path, _, message = row
            cells = [csv_cell(path), "false", ""] + [""] * len(self.keys) + [csv_cell(message)]
        else:
            cells = [csv_cell(row["file"]), "true", "true" if row["iptc"] else "false"]
            for key in self.keys:
                value = row[key]
                cells.append(csv_cell(LIST_SEPARATOR.join(value) if isinstance(value, list) else value))
            cells.append("")
        self.out.write(",".join(cells) + "\r\n")


class JsonLinesCatalogue:
    def __init__(self, out):
        self.out = out

    def row(self, row):
        if isinstance(row, tuple):
            row = {"file": row[0], "ok": False, "error": row[2]}
        self.out.write(json.dumps(row, ensure_ascii=False, separators=(",", ":")) + "\n")


def read_edits(name, root):
    """The fields for each photo, merged over its rows in their order."""
    keys = dict(norvane.field_keys())
    per_photo = {}
    with open(name, newline="", encoding="utf-8-sig") as f:
        for line, row in enumerate(csv.DictReader(f), start=2):
            if row.get("ok") == "false":
                continue
            if not row.get("file"):
                raise SystemExit(f"{name}: line {line}: no file")
            fields = {}
            for key, cell in row.items():
                if key in REPORT_KEYS or cell is None:
                    continue
                if key not in keys:
                    raise SystemExit(f'{name}: line {line}: "{key}" is no field')
                fields[key] = (cell.split(LIST_SEPARATOR) if cell else []) if keys[key] else cell
            path = os.path.join(root, row["file"])
            per_photo.setdefault(os.path.normpath(path), {}).update(fields)
    return list(per_photo.items())


def connect(args):
    from dask.distributed import Client, LocalCluster

    if args.scheduler:
        return Client(args.scheduler), None
    cluster = LocalCluster(
        n_workers=args.workers, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=40
    )
    return Client(cluster), cluster


def run(args, tasks, func, *extra):
    """Runs func over the tasks' chunks and yields each chunk's results, in
    the chunks' order."""
    client, cluster = connect(args)
    try:
        futures = client.map(func, tasks, *[[e] * len(tasks) for e in extra], pure=False, retries=0)
        for future in futures:
            yield from future.result()
            future.release()
    finally:
        client.close()
        if cluster:
            cluster.close()


def report(failures, name):
    for path, status, message in failures:
        print(f"archive.py: {path}: {message} ({status})", file=sys.stderr)
    if name:
        with open(name, "w", newline="", encoding="utf-8") as f:
            w = csv.writer(f)
            w.writerow(["file", "status", "error"])
            w.writerows(failures)


def catalogue(args):
    paths = photos_of(args.tree)
    failures = []
    with open(args.out, "w", newline="", encoding="utf-8") as out:
        writer = JsonLinesCatalogue(out) if args.out.endswith((".jsonl", ".json")) else CsvCatalogue(out)
        for row in run(args, chunks(paths, args.chunk), read_chunk):
            if isinstance(row, tuple):
                failures.append(row)
            writer.row(row)
    report(failures, args.failures)
    print(f"archive.py: {len(paths)} photos catalogued, {len(failures)} failed", file=sys.stderr)
    return 1 if failures else 0


def apply(args):
    jobs = read_edits(args.edits, args.root)
    failures, changed = [], 0
    for result in run(args, chunks(jobs, args.chunk), write_chunk, args.create, args.dry_run):
        if isinstance(result, tuple):
            failures.append(result)
        elif result["changed"]:
            changed += 1
    report(failures, args.failures)
    verb = "would be changed" if args.dry_run else "changed"
    print(f"archive.py: {len(jobs)} photos, {changed} {verb}, {len(failures)} failed", file=sys.stderr)
    return 1 if failures else 0


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    where = argparse.ArgumentParser(add_help=False)
    group = where.add_mutually_exclusive_group()
    group.add_argument("--workers", type=int, default=os.cpu_count(), help="LocalCluster worker processes")
    group.add_argument("--scheduler", help="the address of a running cluster's scheduler")
    where.add_argument("--chunk", type=int, default=250, help="photos per task")
    where.add_argument("--failures", help="also list the failures in this CSV file")
    commands = parser.add_subparsers(dest="command", required=True)
    c = commands.add_parser("catalogue", parents=[where], help="read every photo of a tree into a catalogue")
    c.add_argument("tree")
    c.add_argument("out", help="the catalogue: .csv, or .jsonl for JSON lines")
    a = commands.add_parser("apply", parents=[where], help="apply a CSV of edits to the photos it names")
    a.add_argument("edits")
    a.add_argument("--root", default=".", help="the directory the file column is relative to")
    a.add_argument("--create", action="store_true", help="give a photo without IPTC data a block")
    a.add_argument("--dry-run", action="store_true", help="write nothing")
    args = parser.parse_args(argv)
    return catalogue(args) if args.command == "catalogue" else apply(args)


if __name__ == "__main__":
    sys.exit(main())

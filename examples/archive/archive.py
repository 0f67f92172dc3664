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
a column per field to set, lists joined by "; " (or ", ", or as a JSON
array of text, as show --csv writes an item that holds either). Rows of one photo are
merged, in their order, so that each photo is written once.

The photos are handed out in chunks, each one task that reads or writes its
photos with norvane.read_many or norvane.write_many, by their absolute
paths (a worker's working directory is not the client's), and named in the
catalogue and the reports as they were given. A task whose worker dies is
run again on another (Dask's own rule, up to its allowed failures); the
edits are idempotent, so a photo the first try saved is found as the edits
want it by the second, which writes it no more, and each photo is counted
once. A chunk that fails on every try is listed with all its photos and the
rest of the run goes on. A photo that fails is listed on standard error
(and with --failures in a CSV file) and the others go on; the exit status
is 1 when any failed. File names in any bytes are written back in their own
bytes (as os.fsencode gives them).

Without --scheduler the work runs on a LocalCluster of --workers processes
on this machine; with it, on the cluster whose scheduler has that address
(each worker needs python3-norvane and the tree under the same path).
"""

import argparse
import csv
import io
import json
import os
import re
import sys
import time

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


def chunks(items, size, path=lambda item: item):
    """Items in chunks of about size, cut between folders where one is near:
    the saves of one task then share their folders with no other task's."""
    out, chunk, folder = [], [], None
    for item in items:
        here = os.path.dirname(path(item))
        if chunk and (len(chunk) >= 4 * size or (len(chunk) >= size and here != folder)):
            out.append(chunk)
            chunk = []
        chunk.append(item)
        folder = here
    if chunk:
        out.append(chunk)
    return out


# The tasks: module-level functions, so that workers can unpickle them. Each
# takes (absolute path, path as given) pairs. A read task has the library
# make its rows (norvane.catalogue, show's own code, outside the
# interpreter), so that the client only writes them out.
def read_chunk(photos, form):
    """The chunk's catalogue text, and its failures as (path, status, message)."""
    text, failed = norvane.catalogue([path for path, _ in photos], names=[given for _, given in photos],
                                     form=form, threads=1)
    return text, [(e.path, e.status.name, e.message) for e in failed]


def write_chunk(jobs, create, dry_run):
    """Each photo's (path as given, "changed" or "unchanged"), or its
    failure as (path, status, message)."""
    out = []
    results = norvane.write_many([(path, fields) for (path, _), fields in jobs], create=create, dry_run=dry_run)
    for ((_, given), _), r in zip(jobs, results):
        if isinstance(r, norvane.Error):
            out.append((given, r.status.name, r.message))
        else:
            out.append((given, "changed" if r["changed"] else "unchanged"))
    return out


def list_of_cell(cell):
    """A CSV cell's list as norvane-iptc set --csv reads it: a JSON array of
    text, or items parted by "; " or ", "."""
    if not cell:
        return []
    if len(cell) >= 2 and cell[0] == "[" and cell[-1] == "]":
        try:
            items = json.loads(cell)
        except ValueError:
            items = None
        if isinstance(items, list) and all(isinstance(i, str) for i in items):
            return items
    return re.split("; |, ", cell)


def csv_cell(text):
    """Quoted as norvane-iptc show --csv quotes a cell."""
    if any(c in text for c in ',";\r\n') or (text and (text[0] == " " or text[-1] == " ")):
        return '"' + text.replace('"', '""') + '"'
    return text


KEYS = [k for k, _ in norvane.field_keys()]
CSV_HEADER = norvane.csv_header()


class CsvCatalogue:
    """The rows of photos a task could not read, as show --csv prints a
    failure (its header apart)."""

    def __init__(self):
        self.lines = []

    def failure(self, path, message):
        cells = [csv_cell(path), "false", ""] + [""] * len(KEYS) + [csv_cell(message)]
        self.lines.append(",".join(cells) + "\r\n")

    def text(self):
        return "".join(self.lines)


class JsonLinesCatalogue(CsvCatalogue):
    """The same as show --jsonl prints them."""

    def failure(self, path, message):
        self.lines.append(json.dumps({"file": path, "ok": False, "error": message}, ensure_ascii=False,
                                     separators=(",", ":")) + "\n")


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
                fields[key] = list_of_cell(cell) if keys[key] else cell
            path = os.path.normpath(os.path.join(root, row["file"]))
            per_photo.setdefault((os.path.abspath(path), path), {}).update(fields)
    return list(per_photo.items())


def connect(args):
    from dask.distributed import Client, LocalCluster

    if args.scheduler:
        return Client(args.scheduler), None
    cluster = LocalCluster(
        n_workers=args.workers, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=40
    )
    return Client(cluster), cluster


# Results fetched this many chunks at a time: one round trip for many, and
# the client's memory bounded all the same.
GATHER = 64


def run(args, tasks, func, *extra):
    """Runs func over the tasks' chunks and yields, in the chunks' order,
    (chunk, result, None), or (chunk, None, reason) for a chunk whose task
    failed on every try (its worker killed each time, or the task raised)."""
    from dask.distributed import wait

    client, cluster = connect(args)
    started = time.monotonic()
    try:
        futures = client.map(func, tasks, *[[e] * len(tasks) for e in extra], pure=False, retries=0)
        for first in range(0, len(futures), GATHER):
            batch = futures[first:first + GATHER]
            wait(batch)
            done = [f for f in batch if f.status == "finished"]
            results = dict(zip((f.key for f in done), client.gather(done)))
            for chunk, future in zip(tasks[first:first + GATHER], batch):
                if future.key in results:
                    yield chunk, results[future.key], None
                else:
                    error = future.exception()
                    yield chunk, None, f"the task failed on every try: {type(error).__name__}: {error}"
                future.release()
        args.seconds = time.monotonic() - started
    finally:
        client.close()
        if cluster:
            cluster.close()


def report(failures, name):
    for path, status, message in failures:
        print(f"archive.py: {path}: {message} ({status})", file=sys.stderr)
    if name:
        with open(name, "w", newline="", encoding="utf-8", errors="surrogateescape") as f:
            w = csv.writer(f)
            w.writerow(["file", "status", "error"])
            w.writerows(failures)


# What stands for each photo of a chunk that failed on every try.
TASK_FAILED = "TaskFailed"


def catalogue(args):
    paths = photos_of(args.tree)
    form = "jsonl" if args.out.endswith((".jsonl", ".json")) else "csv"
    failures = []
    photos = [(os.path.abspath(p), p) for p in paths]
    # A name in any bytes goes back out in its own bytes.
    with open(args.out, "w", newline="", encoding="utf-8", errors="surrogateescape") as out:
        if form == "csv":
            out.write(CSV_HEADER)
        lost = JsonLinesCatalogue() if form == "jsonl" else CsvCatalogue()
        for chunk, result, reason in run(args, chunks(photos, args.chunk, lambda p: p[1]), read_chunk, form):
            if result is None:
                for _, given in chunk:
                    failures.append((given, TASK_FAILED, reason))
                    lost.failure(given, reason)
                out.write(lost.text())
                lost.lines.clear()
                continue
            text, failed = result
            out.write(text)
            failures.extend(failed)
    report(failures, args.failures)
    print(f"archive.py: {len(paths)} photos catalogued, {len(failures)} failed, "
          f"{args.seconds:.2f} s from the cluster's start", file=sys.stderr)
    return 1 if failures else 0


def apply(args):
    jobs = sorted(read_edits(args.edits, args.root))
    # Each photo's outcome, once: a chunk run twice reports its photos twice.
    outcome = {}
    for chunk, result, reason in run(args, chunks(jobs, args.chunk, lambda job: job[0][1]), write_chunk,
                                     args.create, args.dry_run):
        if result is None:
            result = [(given, TASK_FAILED, reason) for (_, given), _ in chunk]
        for r in result:
            outcome[r[0]] = r
    failures = [r for r in outcome.values() if len(r) == 3]
    changed = sum(1 for r in outcome.values() if r[1:] == ("changed",))
    unchanged = len(outcome) - changed - len(failures)
    report(failures, args.failures)
    verb = "would be changed" if args.dry_run else "changed"
    # A photo a dead worker's try saved is found as the edits want it by the
    # task's next try: among those "already as the edits say".
    already = f", {unchanged} already as the edits say" if unchanged else ""
    print(f"archive.py: {len(jobs)} photos, {changed} {verb}{already}, {len(failures)} failed, "
          f"{args.seconds:.2f} s from the cluster's start", file=sys.stderr)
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

# SPDX-License-Identifier: MIT
# examples/archive on a small tree with two workers: the catalogue is what
# norvane-iptc show -r prints, the edits give the bytes set --csv gives, and
# a failure is listed without stopping the others.
import csv
import json
import os
import shutil
import subprocess
import sys

import pytest

import norvane

from conftest import FIXTURES, run_tool

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "archive", "archive.py")


def archive(*args, cwd):
    return subprocess.run([sys.executable, SCRIPT, *args, "--workers", "2", "--chunk", "3"],
                          cwd=cwd, capture_output=True, text=True, timeout=240)


@pytest.fixture
def tree(tmp_path):
    root = tmp_path / "tree"
    for sub in ("a", "a/deep", "b"):
        (root / sub).mkdir(parents=True)
    for i, name in enumerate(sorted(os.listdir(FIXTURES))):
        shutil.copy(os.path.join(FIXTURES, name), root / ("a" if i % 2 else "b") / name)
    shutil.copy(os.path.join(FIXTURES, "exiv2_iptc.jpg"), root / "a" / "deep" / "Upper.JPEG")
    (root / "b" / "notes.jpg").write_text("no photo")
    # Items that hold the list separators, which a CSV cell writes as JSON.
    norvane.write(root / "a" / "deep" / "Upper.JPEG", {"keywords": ["Smith; John", "a, b", "plain"]})
    return root


@pytest.mark.parametrize("form", ["csv", "jsonl"])
def test_the_catalogue_is_show_r(tree, form):
    run = archive("catalogue", "tree", f"cat.{form}", "--failures", "failed.csv", cwd=tree.parent)
    assert run.returncode == 1  # the one failure
    assert "tree/b/notes.jpg: not a JPEG file (NotJpeg)" in run.stderr
    shown = run_tool("show", "-r", f"--{form}", "tree", cwd=tree.parent)
    assert (tree.parent / f"cat.{form}").read_text() == shown.stdout
    with open(tree.parent / "failed.csv", newline="") as f:
        assert list(csv.reader(f)) == [["file", "status", "error"], ["tree/b/notes.jpg", "NotJpeg", "not a JPEG file"]]


def test_the_edits_are_set_csv(tree, tmp_path):
    copy = tmp_path / "copy"
    shutil.copytree(tree, copy)
    photos = sorted(os.path.relpath(os.path.join(d, f), tree) for d, _, fs in os.walk(tree) for f in fs
                    if f != "notes.jpg")
    rows = [["file", "caption", "keywords", "city"]]
    for i, p in enumerate(photos):
        rows.append([p, f"Photo {i}", '["Smith; John","harbour"]' if i % 3 else "harbour; boats, nets", ""])
    rows.append([photos[0], "Photo 0, again", "one", "Bergen"])  # the same photo: one write
    good = tmp_path / "good.csv"
    with open(good, "w", newline="") as f:
        csv.writer(f).writerows(rows)
    edits = tmp_path / "edits.csv"
    with open(edits, "w", newline="") as f:
        csv.writer(f).writerows(rows + [["b/notes.jpg", "x", "", ""], ["b/missing.jpg", "x", "", ""]])

    run = archive("apply", str(edits), "--root", str(tree), "--create", cwd=tmp_path)
    assert run.returncode == 1, run.stderr
    assert f"{len(photos) + 2} photos, {len(photos)} changed, 2 failed" in run.stderr
    assert "notes.jpg: not a JPEG file (NotJpeg)" in run.stderr
    assert "missing.jpg: cannot open the file: No such file or directory (CannotOpen)" in run.stderr

    cli = run_tool("set", "--create", f"--csv={good}", *photos, cwd=copy)
    assert cli.returncode == 0, cli.stderr
    for p in photos:
        assert (tree / p).read_bytes() == (copy / p).read_bytes(), p


# Faults on the workers, loaded into each by Dask's own preload setting: the
# workers start in another directory (as on a cluster, where the client's
# is not theirs), and a task dies or raises where the test says.
FAULTS = '''
import os, norvane
os.chdir("/")
MARK = os.environ["ARCHIVE_TEST_MARK"]
MODE = os.environ["ARCHIVE_TEST_FAULT"]

def fault(real):
    def batch(items, *args, **kwargs):
        names = [os.path.basename(os.fsdecode(i if isinstance(i, (str, bytes)) else i[0])) for i in items]
        if MODE == "once":  # the first task to finish dies after its writes, once
            results = real(items, *args, **kwargs)
            # Made exclusively: two workers finishing at once must not both die.
            try:
                fd = os.open(MARK, os.O_WRONLY | os.O_CREAT | os.O_EXCL)
            except FileExistsError:
                return results
            os.write(fd, str(len(items)).encode())
            os.close(fd)
            os._exit(1)
        if "poison.jpg" in names:
            with open(MARK, "a") as f:
                f.write("x")
            if MODE == "exit":
                os._exit(1)
            raise RuntimeError("a photo this task cannot take")
        return real(items, *args, **kwargs)
    return batch

norvane.catalogue = fault(norvane.catalogue)
norvane.write_many = fault(norvane.write_many)
'''


def faulty_archive(tmp_path, fault, *args, cwd):
    (tmp_path / "faults.py").write_text(FAULTS)
    env = dict(os.environ, ARCHIVE_TEST_FAULT=fault, ARCHIVE_TEST_MARK=str(tmp_path / "mark"),
               DASK_DISTRIBUTED__WORKER__PRELOAD=json.dumps([str(tmp_path / "faults.py")]),
               DASK_DISTRIBUTED__SCHEDULER__ALLOWED_FAILURES="1")
    return subprocess.run([sys.executable, SCRIPT, *args, "--workers", "2", "--chunk", "3"],
                          cwd=cwd, env=env, capture_output=True, text=True, timeout=240)


def test_a_worker_that_dies_has_its_chunk_run_again_and_counted_once(tree, tmp_path):
    (tree / "b" / "notes.jpg").unlink()
    copy = tmp_path / "copy"
    shutil.copytree(tree, copy)
    photos = sorted(os.path.relpath(os.path.join(d, f), tree) for d, _, fs in os.walk(tree) for f in fs)
    edits = tmp_path / "edits.csv"
    with open(edits, "w", newline="") as f:
        csv.writer(f).writerows([["file", "caption"]] + [[p, f"Photo {i}"] for i, p in enumerate(photos)])

    # The tree relative to the client's directory, which the workers are not in.
    run = faulty_archive(tmp_path, "once", "apply", "edits.csv", "--root", "tree", "--create", cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    rerun = int((tmp_path / "mark").read_text())  # the photos the dead worker had saved
    assert 0 < rerun < len(photos)
    assert f"{len(photos)} photos, {len(photos) - rerun} changed, {rerun} already as the edits say, 0 failed" \
        in run.stderr
    cli = run_tool("set", "--create", f"--csv={edits}", *photos, cwd=copy)
    assert cli.returncode == 0, cli.stderr
    for p in photos:
        assert (tree / p).read_bytes() == (copy / p).read_bytes(), p


@pytest.mark.parametrize("fault", ["exit", "raise"])
def test_a_chunk_that_fails_every_try_is_listed_and_the_rest_goes_on(tree, tmp_path, fault):
    shutil.copy(os.path.join(FIXTURES, "exiv2_iptc.jpg"), tree / "a" / "poison.jpg")
    run = faulty_archive(tmp_path, fault, "catalogue", "tree", "cat.csv", "--failures", "failed.csv",
                         cwd=tree.parent)
    assert run.returncode == 1, run.stderr
    assert "photos catalogued" in run.stderr
    with open(tree.parent / "failed.csv", newline="") as f:
        failed = list(csv.reader(f))[1:]
    lost = [row[0] for row in failed if row[1] == "TaskFailed"]
    assert "tree/a/poison.jpg" in lost and 1 <= len(lost) <= 12, failed
    assert all(row[2].startswith("the task failed on every try: ") for row in failed if row[1] == "TaskFailed")
    # Every other photo is catalogued as show reads it, in its place.
    shown = run_tool("show", "-r", "--csv", "tree", cwd=tree.parent).stdout.splitlines(keepends=True)
    rows = (tree.parent / "cat.csv").read_text().splitlines(keepends=True)
    assert len(rows) == len(shown)
    for mine, theirs in zip(rows, shown):
        name = theirs.split(",", 1)[0]
        assert mine == theirs or (name in lost and mine.startswith(name + ",false,")), (mine, theirs)


def test_names_in_any_bytes_come_back_in_their_bytes(tmp_path):
    root = tmp_path / "tree"
    root.mkdir()
    name = os.fsdecode(b"caf\xe9.jpg")  # not UTF-8
    shutil.copy(os.path.join(FIXTURES, "exiv2_iptc.jpg"), os.path.join(str(root), name))
    shutil.copy(os.path.join(FIXTURES, "exiv2_iptc.jpg"), root / "plain.jpg")
    run = archive("catalogue", "tree", "cat.csv", cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    lines = (tmp_path / "cat.csv").read_bytes().split(b"\r\n")
    plain = next(line for line in lines if line.startswith(b"tree/plain.jpg,"))
    assert lines[1] == b"tree/caf\xe9.jpg," + plain.split(b",", 1)[1]

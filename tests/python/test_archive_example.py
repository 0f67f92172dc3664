# SPDX-License-Identifier: MIT
# examples/archive on a small tree with two workers: the catalogue is what
# norvane-iptc show -r prints, the edits give the bytes set --csv gives, and
# a failure is listed without stopping the others.
import csv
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

# SPDX-License-Identifier: MIT
# The Python module beside norvane-iptc: read gives what show --json prints,
# write writes what set --json writes, byte for byte, and failures carry
# the tool's status and words.
import enum
import errno
import json
import os
import pickle
import shutil
import signal
import subprocess
import sys
import threading

import pytest

import norvane
from conftest import TOOL, run_tool


def show_json(*paths):
    run = run_tool("show", "--json", *paths)
    return json.loads(run.stdout)


def test_read_is_show_json_on_every_fixture(fixtures):
    assert len(fixtures) >= 5
    shown = show_json(*fixtures)
    for path, expected in zip(fixtures, shown):
        assert norvane.read(path) == expected, path
        assert list(norvane.read(path)) == list(expected), path  # the keys' order too
    assert norvane.read_many(fixtures) == shown


def test_read_many_puts_each_failure_in_its_place(tmp_path, fixtures):
    notes = tmp_path / "notes.jpg"
    notes.write_text("no photo")
    paths = [fixtures[0], str(notes), str(tmp_path / "missing.jpg"), str(tmp_path)]
    results = norvane.read_many(paths)
    shown = show_json(*paths)
    assert results[0] == shown[0]
    for result, expected, status in zip(
        results[1:], shown[1:], [norvane.Status.NotJpeg, norvane.Status.CannotOpen, norvane.Status.NotRegularFile]
    ):
        assert isinstance(result, norvane.Error)
        assert (result.status, result.path, result.message) == (status, expected["file"], expected["error"])
    with pytest.raises(norvane.Error) as raised:
        norvane.read(notes)  # a path-like object
    assert raised.value.status == norvane.Status.NotJpeg
    assert raised.value.path == str(notes)
    assert str(raised.value) == f"{notes}: not a JPEG file"


# Each row: the fields written, and whether set needs --create for them.
EDITS = [
    {"caption": "Fishing boats at dawn", "city": "Bergen"},
    {"keywords": ["harbour", "boats"], "supplementalCategories": []},
    {"byline": "Ingrid Haugen", "dateCreated": "2024-05-01", "headline": None},
    {"caption": "Blåbær og æbler", "copyright": "© 2026"},
    {"altText": "A fjord at dawn", "personsShown": ["Kari", "Åse"], "digitalSourceType": "digitalCapture"},
    {"creatorEmail": "kari@example.no", "licensorUrl": "https://example.no/buy"},
]


@pytest.mark.parametrize("fields", EDITS)
def test_write_is_set_json_byte_for_byte(tmp_path, fixtures, fields):
    edits = tmp_path / "edits.json"
    edits.write_text(json.dumps(fields))
    for fixture in fixtures:
        name = os.path.basename(fixture)
        mine, theirs = tmp_path / ("lib-" + name), tmp_path / ("cli-" + name)
        shutil.copy(fixture, mine)
        shutil.copy(fixture, theirs)
        written = norvane.write(str(mine), fields, create=True)
        run = run_tool("set", "--create", f"--json={edits}", str(theirs))
        assert run.returncode == 0, run.stderr
        assert written["saved"] and written["changed"]
        assert mine.read_bytes() == theirs.read_bytes(), name


def test_a_read_written_back_changes_nothing_and_copies_to_another(tmp_path, fixtures):
    source = next(p for p in fixtures if norvane.read(p)["iptc"])
    photo = tmp_path / "a.jpg"
    shutil.copy(source, photo)
    before = os.stat(photo)
    result = norvane.write(photo, norvane.read(photo))
    assert (result["changed"], result["saved"]) == (False, False)
    assert os.stat(photo).st_ino == before.st_ino
    other = tmp_path / "b.jpg"
    shutil.copy(next(p for p in fixtures if not norvane.read(p)["iptc"]), other)
    norvane.write(other, norvane.read(photo), create=True)
    fields = {k: v for k, v in norvane.read(photo).items() if k not in ("file", "xmp")}
    assert {k: v for k, v in norvane.read(other).items() if k not in ("file", "xmp")} == fields


def test_a_field_only_xmp_holds_reads_and_writes_by_its_key(tmp_path, fixtures):
    photo = tmp_path / "a.jpg"
    shutil.copy(next(p for p in fixtures if norvane.read(p)["iptc"]), photo)
    assert norvane.read(photo)["altText"] == ""
    norvane.write(photo, {"altText": "Boats at dawn", "digitalSourceType": "trainedAlgorithmicMedia"})
    read = norvane.read(photo)
    uri = "http://cv.iptc.org/newscodes/digitalsourcetype/trainedAlgorithmicMedia"
    assert (read["altText"], read["digitalSourceType"]) == ("Boats at dawn", uri)
    assert (read["xmp"]["altText"], read["xmp"]["digitalSourceType"]) == ("Boats at dawn", uri)
    assert read == show_json(str(photo))[0]
    with pytest.raises(norvane.Error) as raised:
        norvane.write(photo, {"digitalSourceType": "photo"})
    assert raised.value.status == norvane.Status.InvalidEdit


def test_write_options(tmp_path, fixtures):
    bare = tmp_path / "bare.jpg"
    shutil.copy(next(p for p in fixtures if not norvane.read(p)["iptc"]), bare)
    original = bare.read_bytes()
    with pytest.raises(norvane.Error) as raised:
        norvane.write(bare, {"caption": "x"})
    assert raised.value.status == norvane.Status.NoBlockToReplace
    assert raised.value.message == "no IPTC block to replace"
    result = norvane.write(bare, {"caption": "x"}, create=True, dry_run=True)
    assert (result["changed"], result["saved"]) == (True, False)
    assert bare.read_bytes() == original
    os.utime(bare, (1_000_000_000, 1_000_000_000))
    norvane.write(bare, {"caption": "x", "city": "c" * 33}, create=True, preserve_time=True)
    assert os.stat(bare).st_mtime == 1_000_000_000
    assert norvane.read(bare)["caption"] == "x"


@pytest.mark.parametrize(
    "fields, error",
    [
        ({"captoin": "x"}, norvane.Status.InvalidEdit),
        ({"keywords": "one"}, norvane.Status.InvalidEdit),
        ({"dateCreated": "May"}, norvane.Status.InvalidEdit),
        ({"caption": 3}, TypeError),
        ({"keywords": ["a", 3]}, TypeError),
    ],
)
def test_fields_a_photo_cannot_take(tmp_path, fixtures, fields, error):
    photo = tmp_path / "a.jpg"
    shutil.copy(fixtures[0], photo)
    original = photo.read_bytes()
    if isinstance(error, norvane.Status):
        with pytest.raises(norvane.Error) as raised:
            norvane.write(photo, fields)
        assert raised.value.status == error
    else:
        with pytest.raises(error):
            norvane.write(photo, fields)
    assert photo.read_bytes() == original


def test_write_many_gives_each_photo_its_result(tmp_path, fixtures):
    jobs = {}
    for i in range(40):
        photo = tmp_path / f"{i}.jpg"
        shutil.copy(fixtures[i % len(fixtures)], photo)
        jobs[str(photo)] = {"caption": f"photo {i}"}
    jobs[str(tmp_path / "missing.jpg")] = {"caption": "x"}
    results = norvane.write_many(jobs, create=True)
    assert [r["file"] if isinstance(r, dict) else r.path for r in results] == list(jobs)
    assert results[-1].status == norvane.Status.CannotOpen
    for path, fields in list(jobs.items())[:-1]:
        assert norvane.read(path)["caption"] == fields["caption"]


def test_threads_read_and_write_side_by_side(tmp_path, fixtures):
    photos = []
    for i in range(64):
        photo = tmp_path / f"{i}.jpg"
        shutil.copy(fixtures[i % len(fixtures)], photo)
        photos.append(str(photo))
    errors = []

    def work(part):
        try:
            norvane.write_many([(p, {"headline": os.path.basename(p)}) for p in part], create=True)
            for p in part:
                assert norvane.read(p)["headline"] == os.path.basename(p)
        except Exception as e:  # noqa: BLE001 - reported below
            errors.append(e)

    threads = [threading.Thread(target=work, args=(photos[i::4],)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []


def test_threads_adding_to_one_photo_lose_no_keyword(tmp_path, fixtures):
    # Each add is a load and a save of the same photo: the threads take
    # turns, so every keyword a write reported saved is in the file.
    photo = str(tmp_path / "one.jpg")
    shutil.copy(fixtures[0], photo)
    saved, errors = [], []

    def work(thread):
        for i in range(25):
            word = f"t{thread}-{i}"
            try:
                norvane.write(photo, {"keywords": norvane.add(word)}, create=True)
                saved.append(word)
            except Exception as e:  # noqa: BLE001 - reported below
                errors.append(e)

    threads = [threading.Thread(target=work, args=(t,)) for t in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
    assert sorted(set(norvane.read(photo)["keywords"]) & set(saved)) == sorted(saved)


def test_status_words_and_field_keys(fixtures):
    assert norvane.status_message(norvane.Status.FileBusy).startswith("another save of the file")
    keys = norvane.field_keys()
    shown = show_json(fixtures[0])[0]
    assert [k for k, _ in keys] == [k for k in shown if k not in ("file", "ok", "iptc", "xmp")]
    assert [k for k, is_list in keys if is_list] == [k for k, v in shown.items() if isinstance(v, list)]


def test_the_stubs_name_every_status():
    stub = os.path.join(os.path.dirname(norvane.__file__), "__init__.pyi")
    with open(stub, encoding="utf-8") as f:
        text = f.read().split("class Status(enum.Enum):\n")[1].split("    @property")[0]
    assert [line.split(":")[0].strip() for line in text.splitlines() if line.strip()] == [
        s.name for s in norvane.Status.__members__.values()
    ]


def interrupted_after(seconds, batch):
    """batch() interrupted by a SIGINT after the seconds: the
    KeyboardInterrupt it raised."""
    signal.setitimer(signal.ITIMER_REAL, seconds)
    old = signal.signal(signal.SIGALRM, lambda *_: os.kill(os.getpid(), signal.SIGINT))
    try:
        with pytest.raises(KeyboardInterrupt) as raised:
            batch()
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, old)
    return raised.value


def test_a_batch_stops_at_ctrl_c_with_the_results_so_far(tmp_path, fixtures):
    # One photo read many times over: a batch far longer than the wait.
    photo = os.path.join(os.environ["NORVANE_FIXTURES"], "exif_iptc.jpg")
    paths = [photo] * 200_000
    stop = interrupted_after(0.3, lambda: norvane.read_many(paths))
    assert 0 < len(stop.results) < len(paths)
    assert all(r == stop.results[0] for r in stop.results) and stop.results[0]["file"] == photo

    names = []
    for i in range(3000):
        names.append(tmp_path / f"{i}.jpg")
        shutil.copy(photo, names[-1])
    original = names[0].read_bytes()
    stop = interrupted_after(0.3, lambda: norvane.write_many((n, {"caption": "new"}) for n in names))
    done = len(stop.results)
    assert 0 < done < len(names)
    assert [r["file"] for r in stop.results] == [str(n) for n in names[:done]]
    # What it saved is saved, whole; what it did not reach is as it was.
    assert all(norvane.read(n)["caption"] == "new" for n in names[:done])
    assert all(n.read_bytes() == original for n in names[done:])


def test_the_stubs_are_the_module():
    allow = os.path.join(os.path.dirname(__file__), "stubtest-allow.txt")
    run = subprocess.run([sys.executable, "-m", "mypy.stubtest", "norvane", "--allowlist", allow],
                         capture_output=True, text=True, timeout=240)
    assert run.returncode == 0, run.stdout + run.stderr
    # The stub's Fields, key by key and type by type, are the field table's.
    stub = os.path.join(os.path.dirname(norvane.__file__), "__init__.pyi")
    with open(stub, encoding="utf-8") as f:
        body = f.read().split("class Fields(TypedDict, total=False):\n")[1].split("\n\n")[0]
    assert [tuple(line.strip().split(": ")) for line in body.splitlines()] == [
        (k, "list[str]" if is_list else "str") for k, is_list in norvane.field_keys()
    ]
    assert issubclass(norvane.Status, enum.Enum) and issubclass(norvane.Error, OSError)


# Each edit and each name of a field, beside the set options that give the
# same photo.
@pytest.mark.parametrize(
    "fields, options",
    [
        ({"keywords": norvane.add("Bergen")}, ["--add-keyword=Bergen"]),
        ({"Keywords": norvane.remove("boats")}, ["--remove-keyword=boats"]),
        ({"IPTC:keywords": norvane.clear()}, ["--clear-keywords"]),
        ({"keywords": [norvane.remove("boats"), norvane.add("nets"), norvane.add("boats")]},
         ["--remove-keyword=boats", "--add-keyword=nets", "--add-keyword=boats"]),
        ({"Caption-Abstract": "Dawn", "By-line": "Kari"}, ["--caption=Dawn", "--byline=Kari"]),
        ({"AltTextAccessibility": "Gulls"}, ["--alt-text=Gulls"]),
        ({"XMP-iptcCore:AltTextAccessibility": "Gulls"}, ["--alt-text=Gulls"]),
        ({"supplementalCategories": norvane.add("x"), "caption": None}, ["--add-supplemental-category=x"]),
    ],
)
def test_each_edit_and_name_is_sets(tmp_path, fields, options):
    photo, copy = tmp_path / "a.jpg", tmp_path / "b.jpg"
    for p in (photo, copy):
        shutil.copy(os.path.join(os.environ["NORVANE_FIXTURES"], "exif_iptc.jpg"), p)
    norvane.write(photo, fields)
    assert run_tool("set", *options, str(copy)).returncode == 0
    assert photo.read_bytes() == copy.read_bytes()


def test_each_kind_of_fault_has_its_error(tmp_path, fixtures):
    photo = tmp_path / "a.jpg"
    shutil.copy(os.path.join(os.environ["NORVANE_FIXTURES"], "exif_iptc.jpg"), photo)
    original = photo.read_bytes()
    # A wrong Python type: TypeError, naming the photo.
    for fields in ({3: "x"}, {"caption": 3}, {"keywords": ["a", norvane.add("b")]}, {"keywords": norvane.add(3)},
                   {"caption": {"x": 1}}):
        with pytest.raises(TypeError, match=str(photo)):
            norvane.write(photo, fields)
    for paths in ("a.jpg", b"a.jpg", photo):
        with pytest.raises(TypeError):
            norvane.read_many(paths)
    # A value the photo cannot take: Error, InvalidEdit.
    for fields in ({"captoin": "x"}, {"caption": "lone \udcff"}, {"keywords": [norvane.add("\ud800")]},
                   {"keywords": "one"}, {"caption": ["a"]}):
        with pytest.raises(norvane.Error) as raised:
            norvane.write(photo, fields)
        assert (raised.value.status, raised.value.path) == (norvane.Status.InvalidEdit, str(photo)), fields
    assert photo.read_bytes() == original
    # In a batch such a photo fails in its place and the others are written.
    other = tmp_path / "b.jpg"
    shutil.copy(photo, other)
    results = norvane.write_many([(photo, {"caption": "\udcff"}), (other, {"caption": "fine"})])
    assert results[0].status == norvane.Status.InvalidEdit and results[1]["changed"]
    # The system's errors as an OSError's.
    with pytest.raises(norvane.Error) as raised:
        norvane.read(tmp_path / "missing.jpg")
    assert isinstance(raised.value, OSError) and raised.value.errno == errno.ENOENT
    assert raised.value.status == norvane.Status.CannotOpen
    copied = pickle.loads(pickle.dumps(raised.value))
    assert (copied.status, copied.errno, str(copied)) == (norvane.Status.CannotOpen, errno.ENOENT, str(raised.value))
    bare = tmp_path / "bare.jpg"
    shutil.copy(os.path.join(os.environ["NORVANE_FIXTURES"], "plain_jfif.jpg"), bare)
    with pytest.raises(norvane.Error) as raised:
        norvane.write(bare, {"caption": "x"})
    assert raised.value.errno is None and raised.value.__notes__ == ["create=True adds one"]


def test_a_read_warns_as_show_warns(tmp_path):
    # A keyword whose length runs over the datasets behind it.
    photo = tmp_path / "cut.jpg"
    shutil.copy(os.path.join(os.environ["NORVANE_FIXTURES"], "exif_iptc.jpg"), photo)
    data = bytearray(photo.read_bytes())
    at = data.index(b"\x1c\x02\x19")  # the first keyword
    data[at + 3:at + 5] = (0x4000).to_bytes(2, "big")
    photo.write_bytes(bytes(data))
    shown = run_tool("show", str(photo))
    warned = [line.split(": warning: ", 1)[1] for line in shown.stderr.splitlines() if ": warning: " in line]
    assert norvane.read(photo).get("warnings") == warned != []
    assert "warnings" not in norvane.read(os.path.join(os.environ["NORVANE_FIXTURES"], "exif_iptc.jpg"))


@pytest.mark.parametrize("form, threads", [("csv", 1), ("csv", 4), ("jsonl", 3)])
def test_a_catalogue_is_show_r(tmp_path, fixtures, form, threads):
    notes = tmp_path / "notes.jpg"
    notes.write_text("no photo")
    paths = [*fixtures, str(notes)] * 3
    shown = subprocess.run([TOOL, "show", f"--{form}", *paths], capture_output=True).stdout.decode()
    header = norvane.csv_header() if form == "csv" else ""
    text, failures = norvane.catalogue(paths, form=form, threads=threads)
    assert header + text == shown
    assert [(e.path, e.status) for e in failures] == [(str(notes), norvane.Status.NotJpeg)] * 3
    # Each row named as asked.
    text, _ = norvane.catalogue(fixtures[:1], names=["given.jpg"], form=form)
    assert text.startswith("given.jpg," if form == "csv" else '{"file":"given.jpg",')

# SPDX-License-Identifier: MIT
"""The IPTC caption fields of JPEG photos, read as ``norvane-iptc show --json``
prints them and written as ``norvane-iptc set`` sets them.

    >>> import norvane
    >>> photo = norvane.read("beach.jpg")
    >>> photo["caption"], photo["keywords"]
    >>> norvane.write("beach.jpg", {"caption": "Boats at dawn", "keywords": ["harbour", "boats"]})
    >>> norvane.write("beach.jpg", {"keywords": [norvane.add("Bergen"), norvane.remove("boats")]})

A field is named by its key in ``show --json``, its IIM name
(``"Caption-Abstract"``, ``"IPTC:By-line"``) or, for a field XMP alone holds,
its exiftool tag (``"AltTextAccessibility"``), as ``set --json`` takes them.
A value is text for a text field and a list of text for a list (the whole
list), or for a list ``add(item)``, ``remove(item)``, ``clear()`` or a list
of them, in order, as ``set``'s list options; ``None`` leaves the field
alone.

A value of the wrong Python type raises ``TypeError`` naming the photo; a
value the photo cannot take (no such field, a date that is no date, text
for a list, text that is not Unicode) is a :class:`norvane.Error` of status
``InvalidEdit``, raised by ``read`` and ``write`` and put in the photo's
place by ``read_many`` and ``write_many``. :class:`Error` is an
``OSError``, its ``errno`` set where the failure is the system's.

The files are read and written with the GIL released.

A batch honours Ctrl-C between photos: the ``KeyboardInterrupt`` (or what
another SIGINT handler raises) comes within a fraction of a second and
carries in ``results`` the results of the photos done by then, in their
order (those a ``write_many`` saved are durable); the photos after them were
not touched.
"""

import enum
import os
import typing

from . import _norvane

__all__ = [
    "Error",
    "Status",
    "ListEdit",
    "Photo",
    "Fields",
    "Written",
    "add",
    "remove",
    "clear",
    "catalogue",
    "csv_header",
    "read",
    "read_many",
    "write",
    "write_many",
    "field_key",
    "field_keys",
    "status_message",
]
__version__ = _norvane.version()

# The library's statuses, by their names and numbers.
Status = enum.Enum("Status", [(name, int(value)) for name, value in _norvane.Status.__members__.items()],
                   module=__name__)
Status.__doc__ = "What a read or a write came to; a failure's status says which failure."

field_keys = _norvane.field_keys
_KEYS = {key: is_list for key, is_list in field_keys()}


def status_message(status):
    """The status's sentence in norvane-iptc's words."""
    return _norvane.status_message(_norvane.Status(Status(status).value))


def field_key(name):
    """The key of the field that name stands for (its key, IIM name or
    exiftool tag), or None."""
    return _norvane.field_key(name) or None


class Error(OSError):
    """A photo that could not be read or written: ``status`` (a
    :class:`Status`), ``path``, ``message`` in norvane-iptc's words, and
    ``errno`` where the system's error is the reason (else None)."""

    def __init__(self, status, path, message, errno=None):
        super().__init__(errno or None, message, path)
        self.status = Status(status)
        self.path = path
        self.message = message

    def __str__(self):
        return f"{os.fsdecode(self.path)}: {self.message}"

    def __reduce__(self):
        return (Error, (self.status, self.path, self.message, self.errno))


class ListEdit(typing.NamedTuple):
    """One change of a list, as ``set``'s list options make it."""

    kind: str  # "add", "remove" or "clear"
    item: str = ""


def add(item):
    """Appends the item to the list (``--add-keyword``)."""
    return ListEdit("add", item)


def remove(item):
    """Removes every item equal to this one (``--remove-keyword``)."""
    return ListEdit("remove", item)


def clear():
    """Empties the list (``--clear-keywords``)."""
    return ListEdit("clear")


# The results' shapes. A Photo has every field's key as well (text or a list
# of text, as field_keys() says); "xmp" where the photo has a readable XMP
# packet, "warnings" where show warns of something.
Photo = typing.TypedDict("Photo", {"file": typing.Union[str, bytes], "ok": bool, "iptc": bool,
                                   "xmp": dict, "warnings": list}, total=False)
Fields = typing.TypedDict("Fields", {key: typing.Union[str, list] for key in _KEYS}, total=False)


class Written(typing.TypedDict):
    file: typing.Union[str, bytes]
    changed: bool
    saved: bool
    warnings: list


_KINDS = {"set": 0, "add": 1, "remove": 2, "clear": 3}


def _paths(paths):
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError("paths must be a list of paths, not one path")
    files = [os.fspath(p) for p in paths]
    return [os.fsencode(f) for f in files], files


def _results(answer, files):
    raw, raised = answer
    results = [r if isinstance(r, dict) else Error(r[0], files[i], r[1], r[2]) for i, r in enumerate(raw)]
    if raised is not None:
        # The photos not reached have no result.
        raised.results = [r for r in results if not (isinstance(r, Error) and r.status == Status.NotRun)]
        raise raised
    return results


def _text(path, key, value):
    """The value as UTF-8 text, or the reason it is none (a lone surrogate)."""
    try:
        value.encode("utf-8")
    except UnicodeEncodeError:
        raise Error(Status.InvalidEdit, path, f'"{key}": the text is not Unicode (it holds a lone surrogate)')
    return value


def _edits(path, fields):
    """The photo's edits as (kind, key, value, items), checked for their
    Python types (TypeError) and text (Error)."""
    if not isinstance(fields, dict):
        raise TypeError(f"{os.fsdecode(path)}: the fields of a photo must be a dict")
    if fields.get("ok") is False:  # a photo show could not read: nothing to set
        return []
    edits = []
    for name, value in fields.items():
        if not isinstance(name, str):
            raise TypeError(f"{os.fsdecode(path)}: a field's key must be text, not {type(name).__name__}")
        # The keys that say what was read, and the warnings a read adds.
        if name == "warnings" or _norvane.is_report_key(name) or value is None:
            continue
        _text(path, name, name)
        key = field_key(name) or name  # a name no field has: the library says so
        if isinstance(value, str):
            edits.append((0, key, _text(path, name, value), None))
        elif isinstance(value, ListEdit) or (
            isinstance(value, (list, tuple)) and value and all(isinstance(v, ListEdit) for v in value)
        ):
            for v in [value] if isinstance(value, ListEdit) else value:
                if not isinstance(v.item, str) or v.kind not in _KINDS:
                    raise TypeError(f'{os.fsdecode(path)}: "{name}": an item to add or remove must be text')
                edits.append((_KINDS[v.kind], key, _text(path, name, v.item), None))
        elif isinstance(value, (list, tuple)) and all(isinstance(v, str) for v in value):
            edits.append((0, key, "", [_text(path, name, v) for v in value]))
        else:
            raise TypeError(f'{os.fsdecode(path)}: "{name}" must be text, a list of text, '
                            f"norvane.add/remove/clear or a list of them, or None; not {type(value).__name__}")
    return edits


def read_many(paths):
    """Each photo's fields, in the order of the paths; a photo that cannot
    be read gives an :class:`Error` in its place."""
    encoded, files = _paths(paths)
    return _results(_norvane.read_many(encoded, files), files)


def catalogue(paths, *, names=None, form="csv", threads=0):
    """The rows ``norvane-iptc show --csv`` (without its header,
    :func:`csv_header`) or, with ``form="jsonl"``, ``--jsonl`` prints for the
    photos, as one text, and the failures among them (:class:`Error`, each
    named as its row names it). The photos are read and their rows made in
    the library, on up to ``threads`` threads (0: one for each core), with
    the GIL released. A row names its photo by ``names[i]`` where names are
    given (a name in any bytes in its own bytes, as ``os.fsencode`` gives
    it back), else by its path. Ctrl-C stops it as it stops the batches,
    its ``results`` the rows made by then."""
    if form not in ("csv", "jsonl"):
        raise ValueError('form must be "csv" or "jsonl"')
    encoded, files = _paths(paths)
    shown = files if names is None else [os.fspath(n) for n in names]
    if len(shown) != len(files):
        raise ValueError("one name for each path")
    rows, failed, raised = _norvane.read_rows(encoded, [os.fsencode(n) for n in shown], form == "csv", threads)
    for i, name in enumerate(shown):
        if isinstance(name, str) and any("\udc80" <= c <= "\udcff" for c in name) and i < len(rows):
            rows[i] = _named(rows[i], name, form)
    failures = [Error(status, os.fsdecode(name), message, errno) for name, status, message, errno in failed]
    if raised is not None:
        raised.results = ("".join(rows), failures)
        raise raised
    return "".join(rows), failures


def _named(row, name, form):
    """The row with its photo's name in its own bytes (surrogate-escaped):
    the library shows a name that is not UTF-8 as text."""
    if form == "jsonl":
        import json

        fields = json.loads(row)
        fields["file"] = name
        return json.dumps(fields, ensure_ascii=False, separators=(",", ":")) + "\n"
    quoted = any(c in name for c in ',";\r\n') or name[:1] == " " or name[-1:] == " "
    first = '"' + name.replace('"', '""') + '"' if quoted else name
    return first + row[len(_first_cell(row)):]


def _first_cell(row):
    """The first cell of a CSV row as written, quotes included."""
    if not row.startswith('"'):
        return row.split(",", 1)[0]
    i = 1
    while True:
        i = row.index('"', i)
        if row[i + 1:i + 2] == '"':
            i += 2
            continue
        return row[:i + 1]


def csv_header():
    """show --csv's header row, with its line end."""
    return _norvane.csv_header()


def read(path):
    """The photo's fields by the keys of ``norvane-iptc show --json``."""
    result = read_many([path])[0]
    if isinstance(result, Error):
        raise result
    return result


def write_many(items, *, create=False, dry_run=False, preserve_time=False):
    """Writes each ``(path, fields)`` pair (or each item of a mapping) as
    :func:`write` does, saving them as ``norvane-iptc set`` saves many: the
    copies written a number at a time and synced together. One result for
    each photo, in their order; a failure gives an :class:`Error` in its
    place."""
    if hasattr(items, "items"):
        items = items.items()
    pairs = list(items)
    encoded, files = _paths(p for p, _ in pairs)
    # A photo whose text is no text fails in its place; the rest go on.
    refused, edits = {}, []
    for i, (file, (_, fields)) in enumerate(zip(files, pairs)):
        try:
            edits.append(_edits(file, fields))
        except Error as e:
            refused[i] = e
            edits.append([])
    keep = [i for i in range(len(pairs)) if i not in refused]
    done = _results(_norvane.write_many([encoded[i] for i in keep], [files[i] for i in keep],
                                        [edits[i] for i in keep], create, dry_run, preserve_time),
                    [files[i] for i in keep])
    results = [None] * len(pairs)
    for i, r in zip(keep, done):
        results[i] = r
    for i, e in refused.items():
        results[i] = e
    return results


def write(path, fields, *, create=False, dry_run=False, preserve_time=False):
    """Sets the photo's fields as ``norvane-iptc set`` does: a text field
    takes text, a list field a list of text or ``add``, ``remove`` and
    ``clear``, ``None`` or a missing key leaves a field alone, and a value
    the photo shows already leaves it as it is. ``create`` gives a photo
    without IPTC data a block, ``dry_run`` writes nothing, ``preserve_time``
    keeps the modification time. Returns ``{"file", "changed", "saved",
    "warnings"}``."""
    result = write_many([(path, fields)], create=create, dry_run=dry_run, preserve_time=preserve_time)[0]
    if isinstance(result, Error):
        if result.status == Status.NoBlockToReplace:
            result.add_note("create=True adds one")
        raise result
    return result

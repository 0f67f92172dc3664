# SPDX-License-Identifier: MIT
"""The IPTC caption fields of JPEG photos, read as ``norvane-iptc show --json``
prints them and written as ``norvane-iptc set --json`` sets them.

    >>> import norvane
    >>> photo = norvane.read("beach.jpg")
    >>> photo["caption"], photo["keywords"]
    >>> norvane.write("beach.jpg", {"caption": "Boats at dawn", "keywords": ["harbour", "boats"]})

A failure raises :class:`norvane.Error`; the batches ``read_many`` and
``write_many`` put each failure in its photo's place instead of raising it.
The files are read and written with the GIL released.

A batch honours Ctrl-C between photos: the ``KeyboardInterrupt`` (or what
another SIGINT handler raises) comes within a fraction of a second and
carries in ``results`` the results of the photos done by then, in their
order (those a ``write_many`` saved are durable); the photos after them were
not touched.
"""

import os

from ._norvane import Status, field_keys, status_message
from ._norvane import read_many as _read_many
from ._norvane import version as _version
from ._norvane import write_many as _write_many

__all__ = ["Error", "Status", "read", "read_many", "write", "write_many", "field_keys", "status_message"]
__version__ = _version()


class Error(Exception):
    """A photo that could not be read or written: ``status`` (a
    :class:`Status`), ``path``, and ``message`` in norvane-iptc's words."""

    def __init__(self, status, path, message):
        super().__init__(f"{os.fsdecode(path)}: {message}")
        self.status = status
        self.path = path
        self.message = message

    def __reduce__(self):
        return (Error, (self.status, self.path, self.message))


def _paths(paths):
    files = [os.fspath(p) for p in paths]
    return [os.fsencode(f) for f in files], files


def _results(answer, files):
    raw, raised = answer
    results = [r if isinstance(r, dict) else Error(r[0], files[i], r[1]) for i, r in enumerate(raw)]
    if raised is not None:
        # The photos not reached have no result.
        raised.results = [r for r in results if not (isinstance(r, Error) and r.status == Status.NotRun)]
        raise raised
    return results


def read_many(paths):
    """Each photo's fields, in the order of the paths; a photo that cannot
    be read gives an :class:`Error` in its place."""
    encoded, files = _paths(paths)
    return _results(_read_many(encoded, files), files)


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
    fields = [f for _, f in pairs]
    for f in fields:
        if not isinstance(f, dict):
            raise TypeError("the fields of a photo must be a dict")
    return _results(_write_many(encoded, files, fields, create, dry_run, preserve_time), files)


def write(path, fields, *, create=False, dry_run=False, preserve_time=False):
    """Sets the photo's fields as ``norvane-iptc set --json`` does: a text
    field takes text, a list field a list of text, ``None`` or a missing key
    leaves a field alone, and a value the photo shows already leaves it as
    it is. ``create`` gives a photo without IPTC data a block, ``dry_run``
    writes nothing, ``preserve_time`` keeps the modification time.
    Returns ``{"file", "changed", "saved", "warnings"}``."""
    result = write_many([(path, fields)], create=create, dry_run=dry_run, preserve_time=preserve_time)[0]
    if isinstance(result, Error):
        raise result
    return result

// SPDX-License-Identifier: MIT
// norvane._norvane: libnorvane for Python. The photos' files are read and
// written with the GIL released, so that threads read and write side by
// side; the dictionaries are made with it held, before and after.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>

#include "norvane/norvane.h"

namespace py = pybind11;

namespace {

// What show --json prints for a photo: its keys, in its order.
py::dict PhotoDict(const py::object& file, const norvane::Photo& photo)
{
    py::dict d;
    d["file"] = file;
    d["ok"] = true;
    d["iptc"] = photo.iptc;
    auto put = [](py::dict& into, const norvane::Field& f) {
        if (f.list)
            into[py::str(f.key)] = py::cast(f.items);
        else
            into[py::str(f.key)] = py::str(f.text);
    };
    for (const auto& f : photo.fields)
        put(d, f);
    if (photo.xmp) {
        py::dict xmp;
        for (const auto& f : *photo.xmp)
            put(xmp, f);
        d["xmp"] = xmp;
    }
    return d;
}

// A failure as (status, message), for norvane.Error.
py::tuple ErrorTuple(const norvane::Error& e)
{
    return py::make_tuple(e.status, py::str(e.message));
}

py::dict WrittenDict(const py::object& file, const norvane::Written& w)
{
    py::dict d;
    d["file"] = file;
    d["changed"] = w.changed;
    d["saved"] = w.saved;
    d["warnings"] = py::cast(w.warnings);
    return d;
}

// A dictionary of fields as set --json takes an object: a field's value is
// text or a list of text, None leaves it alone; an object whose "ok" is
// false (a photo that could not be read) sets nothing.
std::vector<norvane::Edit> EditsOf(const py::dict& fields)
{
    std::vector<norvane::Edit> edits;
    if (fields.contains("ok") && py::object(fields["ok"]).ptr() == Py_False)
        return edits;
    for (const auto& [k, v] : fields) {
        if (!py::isinstance<py::str>(k))
            throw py::type_error("a field's key must be text");
        const auto key = k.cast<std::string>();
        if (norvane::IsReportKey(key) || v.is_none())
            continue;
        if (py::isinstance<py::str>(v)) {
            edits.push_back(norvane::Edit::Set(key, v.cast<std::string>()));
        } else if (py::isinstance<py::list>(v) || py::isinstance<py::tuple>(v)) {
            std::vector<std::string> items;
            for (const auto& item : v) {
                if (!py::isinstance<py::str>(item))
                    throw py::type_error("\"" + key + "\" must be a list of text, or None");
                items.push_back(item.cast<std::string>());
            }
            edits.push_back(norvane::Edit::Set(key, std::move(items)));
        } else {
            throw py::type_error("\"" + key + "\" must be text, a list of text, or None");
        }
    }
    return edits;
}

norvane::WriteOptions Options(bool create, bool dryRun, bool preserveTime)
{
    return {create, dryRun, preserveTime};
}

// A batch's stop by the interpreter's signal handlers: between photos, at
// most every 50 ms, they run (on the main thread) as between two lines of
// Python, and what one raises (Ctrl-C's KeyboardInterrupt) stops the batch
// and is kept in raised, for the caller to raise with the results so far.
norvane::StopToken SignalStop(py::object& raised)
{
    using Clock = std::chrono::steady_clock;
    return norvane::StopToken([last = Clock::now(), &raised]() mutable {
        if (Clock::now() - last < std::chrono::milliseconds(50))
            return false;
        last = Clock::now();
        py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() == 0)
            return false;
        PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
        PyErr_Fetch(&type, &value, &trace);
        PyErr_NormalizeException(&type, &value, &trace);
        if (trace)
            PyException_SetTraceback(value, trace);
        raised = py::reinterpret_steal<py::object>(value);
        Py_XDECREF(type);
        Py_XDECREF(trace);
        return true;
    });
}

// Each result as a dictionary, or as (status, message) for a failure; and
// what a signal handler raised (None when none did).
py::tuple ReadMany(const std::vector<std::string>& paths, const py::list& files)
{
    std::vector<norvane::Result<norvane::Photo>> results;
    py::object raised = py::none();
    {
        const norvane::StopToken stop = SignalStop(raised);
        py::gil_scoped_release release;
        results = norvane::ReadMany(paths, stop);
    }
    py::list out;
    for (std::size_t i = 0; i < results.size(); ++i)
        out.append(results[i] ? py::object(PhotoDict(files[i], *results[i]))
                              : py::object(ErrorTuple(results[i].error())));
    return py::make_tuple(out, raised);
}

py::tuple WriteMany(const std::vector<std::string>& paths, const py::list& files, const py::list& fields,
                    bool create, bool dryRun, bool preserveTime)
{
    std::vector<norvane::WriteJob> jobs;
    jobs.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        jobs.push_back({paths[i], EditsOf(fields[i].cast<py::dict>())});
    std::vector<norvane::Result<norvane::Written>> results;
    py::object raised = py::none();
    {
        const norvane::StopToken stop = SignalStop(raised);
        py::gil_scoped_release release;
        results = norvane::WriteMany(jobs, Options(create, dryRun, preserveTime), stop);
    }
    py::list out;
    for (std::size_t i = 0; i < results.size(); ++i)
        out.append(results[i] ? py::object(WrittenDict(files[i], *results[i]))
                              : py::object(ErrorTuple(results[i].error())));
    return py::make_tuple(out, raised);
}

} // namespace

PYBIND11_MODULE(_norvane, m)
{
    m.doc() = "libnorvane: the IPTC caption fields of JPEG photos";
    py::enum_<norvane::Status> status(m, "Status");
    for (int s = 0; s <= static_cast<int>(norvane::Status::InvalidEdit); ++s) {
        const auto value = static_cast<norvane::Status>(s);
        status.value(norvane::StatusName(value), value);
    }
    m.def("status_message", &norvane::StatusMessage, py::arg("status"));
    m.def("field_keys", &norvane::FieldKeys);
    m.def("version", &norvane::Version);
    m.def("read_many", &ReadMany, py::arg("paths"), py::arg("files"));
    m.def("write_many", &WriteMany, py::arg("paths"), py::arg("files"), py::arg("fields"), py::arg("create"),
          py::arg("dry_run"), py::arg("preserve_time"));
}

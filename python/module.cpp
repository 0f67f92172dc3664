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
    // What show warns of on standard error: only where there is some.
    if (!photo.warnings.empty())
        d["warnings"] = py::cast(photo.warnings);
    return d;
}

// A failure as (status, message, errno), for norvane.Error.
py::tuple ErrorTuple(const norvane::Error& e)
{
    return py::make_tuple(static_cast<int>(e.status), py::str(e.message), e.systemError);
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

// A photo's edits as the package's Python checked them: (kind, key, value,
// items) with kind an Edit::Kind and items None but for a Set of a list.
std::vector<norvane::Edit> EditsOf(const py::list& edits)
{
    std::vector<norvane::Edit> out;
    for (const auto& e : edits) {
        const auto t = e.cast<py::tuple>();
        norvane::Edit edit;
        edit.kind = static_cast<norvane::Edit::Kind>(t[0].cast<int>());
        edit.key = t[1].cast<std::string>();
        edit.value = t[2].cast<std::string>();
        edit.list = edit.kind != norvane::Edit::Kind::Set || !t[3].is_none();
        if (!t[3].is_none())
            edit.items = t[3].cast<std::vector<std::string>>();
        out.push_back(std::move(edit));
    }
    return out;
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
        jobs.push_back({paths[i], EditsOf(fields[i].cast<py::list>()), {}});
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

// A catalogue's rows, made in the library on its threads with the GIL
// released: (rows, failures as (name, status, message, errno), what a signal
// handler raised).
py::tuple ReadRows(const std::vector<std::string>& paths, const std::vector<std::string>& names, bool csv,
                   unsigned threads)
{
    norvane::Rows rows;
    py::object raised = py::none();
    {
        const norvane::StopToken stop = SignalStop(raised);
        py::gil_scoped_release release;
        rows = norvane::ReadRows(paths, names, csv ? norvane::RowForm::Csv : norvane::RowForm::JsonLines,
                                 threads, stop);
    }
    py::list failures;
    for (const auto& e : rows.failures)
        failures.append(
            py::make_tuple(py::bytes(e.path), static_cast<int>(e.status), py::str(e.message), e.systemError));
    return py::make_tuple(py::cast(rows.rows), failures, raised);
}

} // namespace

PYBIND11_MODULE(_norvane, m)
{
    m.doc() = "libnorvane: the IPTC caption fields of JPEG photos";
    py::enum_<norvane::Status> status(m, "Status");
    // Every status has a name, up to the last one added.
    for (int s = 0; s <= static_cast<int>(norvane::Status::XmpFieldNotWritten); ++s) {
        const auto value = static_cast<norvane::Status>(s);
        status.value(norvane::StatusName(value), value);
    }
    m.def("status_message", &norvane::StatusMessage, py::arg("status"));
    m.def("field_keys", &norvane::FieldKeys);
    m.def("field_key", &norvane::FieldKey, py::arg("name"));
    m.def("is_report_key", &norvane::IsReportKey, py::arg("key"));
    m.def("version", &norvane::Version);
    m.def("read_many", &ReadMany, py::arg("paths"), py::arg("files"));
    m.def("read_rows", &ReadRows, py::arg("paths"), py::arg("names"), py::arg("csv"), py::arg("threads"));
    m.def("csv_header", &norvane::CsvHeaderRow);
    m.def("write_many", &WriteMany, py::arg("paths"), py::arg("files"), py::arg("fields"), py::arg("create"),
          py::arg("dry_run"), py::arg("preserve_time"));
}

// page_objects.h - the command's page records as the plain values the Python layer builds its
// Page objects from, and back.
//
//   kBlockRecordInts          int32 values per block in a packed block record
//   page_to_python()          a PageResult as a tuple of Python values
//   page_from_python()        the same tuple (from Page._to_core) as a PageResult
//
// The tuple is (file, page, pages, width, height, dpi, dpi_from, working_width, working_height,
// roi, deskew, block_records, regions, preprocessing): roi None or (left, top, right, bottom);
// deskew None or (angle, estimate, confidence); preprocessing the names of the steps that changed
// the page, in order; block_records bytes of kBlockRecordInts native int32 per block
// (order, type code, working left, top, right, bottom, source left, top, right, bottom), so that a
// page of many blocks crosses into Python as one object; regions a list of (order, kind, role,
// source rectangle, working rectangle, member block numbers).  dpi_from, kind and role are codes,
// the Python layer names them.
#pragma once

#include <pybind11/pybind11.h>

#include "pipeline/page_result.h"

namespace blockseg::python {

inline constexpr int kBlockRecordInts = 10;

pybind11::tuple page_to_python(const host::PageResult& page);

// page_from_python: throws pybind11::value_error (ValueError) when the tuple is not of that form.
host::PageResult page_from_python(pybind11::handle page);

}  // namespace blockseg::python

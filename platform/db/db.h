// Datasets, fields, data sources and data links under the platform's names.
//
// A dataset holds its records in a TTableData: a current record (cursor) over the view
// (the records that pass the filter, in table order), the states inactive, browse, edit
// and insert, and an edit buffer that Post stores and Cancel drops. Fields are
// components: persistent ones are declared on a form (owned by it, named after the
// dataset and the field) and bound at open; without any, the dataset makes one field per
// column at open and frees them at close. Bound controls reach a dataset through a
// TDataSource and a TDataLink.
#pragma once

// The whole dataset layer: fields, datasets, data sources and links (one header each).
#include "db/dataset.h"
#include "db/datasource.h"
#include "db/db_types.h"
#include "db/fields.h"

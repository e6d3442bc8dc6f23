#pragma once

#include "search/searchrequest.h"

// Runs one search the way the main window does: the phrase warning, then every
// address handed to the browser in table order, then the post-type warning when
// nothing was opened.
void RunSearch(const SearchRequest& request, QDate today);

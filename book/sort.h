// Sorting the book by one field with a fixed second field as tie-breaker.
#pragma once

// The "Ordnen" command: asks for the field and sorts the whole book in place.
void sort_book();

// Sorts records 1 to record_count by `primary` with `tie_breaker` (fields 1 to 6) in two stable
// passes; each exchange calls `on_exchange` with the pass (1 tie-breaker, 2 primary).
void sort_records(int primary, int tie_breaker, void (*on_exchange)(int pass));

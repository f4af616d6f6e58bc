// SPDX-License-Identifier: MIT
// The trivial area processor of the benchmarks: ends at once, doing nothing.
int main() { return 0; }

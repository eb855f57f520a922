#pragma qb cull off
// Slope-scaled depth offset keeps lit surfaces from shadowing themselves.
#pragma qb offset 2.5 4
void main() {}

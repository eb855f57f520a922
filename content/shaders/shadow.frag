#pragma qb cull off
void main() {}

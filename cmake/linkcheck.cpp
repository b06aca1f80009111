// Linked with one layer library taken whole and the libraries that layer links: a call into a
// layer it does not link (one above it in the order) leaves a symbol undefined here.
int main()
{
    return 0;
}

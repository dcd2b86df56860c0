// Linked with one folder's objects and those of the folders below it: the program's link
// must find every symbol they use there.
int main()
{
    return 0;
}

// Holds the one finding of the fixture.
int* planted()
{
    return 0;
}

// Declares, through a macro, a name that HiddenToo.cpp declares the same way.
#define FILE_LOCAL_COUNTER(name) static int name = 0

FILE_LOCAL_COUNTER(counter);

int hiddenCount()
{
    return ++counter;
}

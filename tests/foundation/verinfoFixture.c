/* A library that only carries a version block, for the version reader's tests. */
int verinfoFixtureAnswer(void);

int verinfoFixtureAnswer(void)
{
    return 42;
}

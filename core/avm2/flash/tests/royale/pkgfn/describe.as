package pkgfn {
// A package-level function reading a class of the movie and calling another
// package-level function of its own file's package.
public function describe(n:int):String {
    return Counter.label + " " + new Counter(n).twice() + " " + suffix();
}
}

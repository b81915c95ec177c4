package pkgfn {
// A package function naming a class of its own movie.
public function label(n:int, ...rest):String {
    return Labels.prefix + n;
}
}

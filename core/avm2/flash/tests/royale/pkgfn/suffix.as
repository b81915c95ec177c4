package pkgfn {
public function suffix():String {
    return "suffix " + Counter.label.length;
}
}

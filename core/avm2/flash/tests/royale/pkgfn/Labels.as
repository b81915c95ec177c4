package pkgfn {
public class Labels {
    public static var prefix:String = "item ";
}
}

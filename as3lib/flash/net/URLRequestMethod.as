package flash.net {
public final class URLRequestMethod {
    public static const GET:String = "GET";
    public static const POST:String = "POST";
}
}

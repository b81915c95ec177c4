package flash.printing {
public final class PrintUIOptions {
    public function PrintUIOptions() {
    }
    public var disablePageRange:Boolean = false;
    public var maxPage:uint = 0;
    public var minPage:uint = 0;
}
}

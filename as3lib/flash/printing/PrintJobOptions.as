package flash.printing {
public class PrintJobOptions {
    public function PrintJobOptions(printAsBitmap:Boolean = false) {
        this.printAsBitmap = printAsBitmap;
    }
    public var printAsBitmap:Boolean = false;
    public var printMethod:String = "auto";
    public var pixelsPerInch:Number = NaN;
}
}

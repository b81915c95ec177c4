package flash.filters {
// The base of the ten filter classes; its allocator refuses every other class.
public class BitmapFilter {
    public function BitmapFilter() {
        super();
    }
    public function clone():BitmapFilter {
        return null;
    }
}
}

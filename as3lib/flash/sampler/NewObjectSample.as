package flash.sampler {
import __pennon__.stub_getter;
public final class NewObjectSample extends Sample {
    public var id:Number;
    public var type:Class;
    public function get object():* {
        stub_getter("flash.sampler.NewObjectSample", "object");
        return undefined;
    }
    public function get size():Number {
        stub_getter("flash.sampler.NewObjectSample", "size");
        return 0;
    }
}
}

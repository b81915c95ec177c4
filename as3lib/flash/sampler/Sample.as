package flash.sampler {
public class Sample {
    public var time:Number;
    public var stack:Array;
}
}

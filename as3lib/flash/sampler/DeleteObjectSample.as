package flash.sampler {
public final class DeleteObjectSample extends Sample {
    public var id:Number;
    public var size:Number;
}
}

package flash.sampler {
public final class ClassFactory {
    public static const StackFrameClass:Class = StackFrame;
    public static const SampleClass:Class = Sample;
    public static const DeleteObjectSampleClass:Class = DeleteObjectSample;
    public static const NewObjectSampleClass:Class = NewObjectSample;
}
}

import { useState, type ReactNode } from "react";

export interface LogoImageProps {
  /** The image's address; without one the fallback shows. */
  readonly src: string | undefined;
  readonly size: number;
  readonly className?: string;
  readonly testId?: string;
  /** What stands in for a logo that is missing or fails to load. */
  readonly fallback: ReactNode;
}

/** A decorative logo that gives way to its fallback when there is no address or the image can't load. */
export function LogoImage({ src, size, className = "", testId, fallback }: LogoImageProps) {
  const [failed, setFailed] = useState<string | null>(null);
  if (src === undefined || failed === src) return <>{fallback}</>;
  return (
    <img
      src={src}
      alt=""
      width={size}
      height={size}
      loading="lazy"
      className={`flex-none ${className}`}
      data-testid={testId}
      onError={() => setFailed(src)}
    />
  );
}

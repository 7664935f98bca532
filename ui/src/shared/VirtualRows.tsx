// A long list inside a scrolling page: past a few hundred entries only the rows near the visible part
// of the page are built. Shorter lists render every row as they are.
import { useVirtualizer } from "@tanstack/react-virtual";
import { Fragment, useCallback, useState, type ReactNode } from "react";
import { useLatest } from "./useLatest";

export const VIRTUAL_ROWS_AFTER = 200;

// The nearest ancestor that scrolls vertically. An ancestor that may scroll but grows with its content
// (its height is not bounded) is passed over: the long list overflows the one that really scrolls.
export function scrollParent(element: HTMLElement | null): HTMLElement | null {
  let scrollable: HTMLElement | null = null;
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow !== "auto" && overflow !== "scroll") continue;
    if (node.scrollHeight > node.clientHeight) return node;
    scrollable ??= node;
  }
  return scrollable;
}

// Where the list starts inside its scrolling ancestor's content, kept up to date as things around it
// change size. `ref` goes on the list's own element.
export function useScrollPlacement(onWidth?: (width: number) => void) {
  const [placement, setPlacement] = useState<{ scroller: HTMLElement | null; margin: number }>({ scroller: null, margin: 0 });
  const widthRef = useLatest(onWidth);
  const ref = useCallback(
    (element: HTMLElement | null) => {
      if (!element) return;
      const parent = scrollParent(element);
      const measure = () => {
        widthRef.current?.(element.clientWidth);
        const margin = parent ? element.getBoundingClientRect().top - parent.getBoundingClientRect().top + parent.scrollTop : 0;
        setPlacement((current) => (current.scroller === parent && current.margin === margin ? current : { scroller: parent, margin }));
      };
      measure();
      const observer = new ResizeObserver(measure);
      observer.observe(element);
      if (parent) observer.observe(parent);
      return () => observer.disconnect();
    },
    [widthRef],
  );
  return { ref, ...placement };
}

export interface VirtualRowsProps<T> {
  items: readonly T[];
  itemKey: (item: T, index: number) => string;
  renderItem: (item: T, index: number) => ReactNode;
  estimatedHeight?: number;
  // Space below each row once the list is windowed, standing in for the gap of the list's own layout.
  gap?: number;
}

export function VirtualRows<T>(props: VirtualRowsProps<T>) {
  if (props.items.length <= VIRTUAL_ROWS_AFTER) {
    return <>{props.items.map((item, index) => <Fragment key={props.itemKey(item, index)}>{props.renderItem(item, index)}</Fragment>)}</>;
  }
  return <LongRows {...props} />;
}

function LongRows<T>({ items, itemKey, renderItem, estimatedHeight = 44, gap = 0 }: VirtualRowsProps<T>) {
  const { ref, scroller, margin } = useScrollPlacement();
  // The virtualizer's functions change with every measure; this component is not memoised by a compiler.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller,
    estimateSize: () => estimatedHeight + gap,
    getItemKey: (index) => itemKey(items[index], index),
    overscan: 6,
    scrollMargin: margin,
  });
  return (
    <div ref={ref} style={{ position: "relative", width: "100%", height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((row) => (
        <div
          key={row.key}
          ref={virtualizer.measureElement}
          data-index={row.index}
          style={{ position: "absolute", top: 0, left: 0, width: "100%", paddingBottom: gap, transform: `translateY(${row.start - margin}px)` }}
        >
          {renderItem(items[row.index], row.index)}
        </div>
      ))}
    </div>
  );
}

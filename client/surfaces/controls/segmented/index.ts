import './segmented.css';

/** The classes of a segmented track and its items; the chosen item is aria-selected or aria-checked. */
export const segmentedClass = 'segmented';
export const segmentedItemClass = 'segmented__item';
